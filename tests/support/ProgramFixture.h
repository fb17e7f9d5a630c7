#pragma once

#include <gtest/gtest.h>

#include "ControlPanel.h"
#include "Graph2d_2005.h"
#include "story/PixelStory.h"
#include "platform/Application.h"
#include "runtime/RandomGenerator.h"
#include "support/ErrorRecorder.h"
#include "support/Printers.h"

// Starts the program's windows as the program does, with a fresh random
// sequence, and records error dialogs instead of showing them.
class ProgramFixture : public testing::Test {
protected:
    void SetUp() override
    {
        RandomGenerator.State = 0;
        Application->CreateForm(Control_Panel);
        TellPixelStories(*Draw2D, DrawWatchers);
    }

    void TearDown() override { Application->DestroyForms(); }

    Rgb PixelAt(int x, int y)
    {
        const std::uint8_t* row = Draw2D->Image1.Bitmap().ScanLine(y);
        return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }

    ErrorRecorder errors;
};
