#pragma once

#include <string>
#include <vector>

#include "platform/Application.h"

// Stands in for the error dialog while it lives, keeping every message.
class ErrorRecorder {
public:
    ErrorRecorder()
        : previous_(
            Application->SetErrorDialog([this](const std::string& message) { messages.push_back(message); }))
    {
    }
    ~ErrorRecorder() { Application->SetErrorDialog(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<std::string> messages;

private:
    TApplication::TErrorDialog previous_;
};
