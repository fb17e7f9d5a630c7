#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Form.h"
#include "Object.h"
#include "StartUp.h"

class QApplication;

// The application object: it owns every form for the life of the process,
// runs the message loop, and is the one place where an error leaving an
// event handler is caught and shown.
class TApplication {
public:
    TApplication();
    ~TApplication();

    // Sets up the window system and the floating-point unit. Must run before
    // any form is created. The start-up policy (StartUp.h) holds while the
    // window system starts: without a display to show windows on, or a
    // platform Qt can start, it says so in one line and ends the process
    // with `failureStatus`; `purpose`, when given, says what asked for the
    // windows, and `windowsFor` whom they are for (see TStartUp).
    void Initialize(int& argc, char** argv, int failureStatus = 1, const std::string& purpose = {},
        TWindowsFor windowsFor = TWindowsFor::User);

    // Creates a form. The reference is set before the form's OnCreate runs;
    // the first form whose creation completes becomes the main window.
    template <class TFormClass> void CreateForm(TFormClass*& reference)
    {
        auto* form = new TFormClass;
        reference = form;
        FormConstructed(std::unique_ptr<TForm>(form));
    }

    TForm* MainForm() const { return mainForm_; }

    // Runs the message loop until the program is to end.
    void Run();
    // Ends the message loop; the program then ends with exit code 0.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Handles the events waiting in the queue, then returns.
    void ProcessMessages();

    // Runs an event handler. An exception leaving it ends the handler and
    // is shown by the error dialog, but for Abort's, which is silent; none
    // reaches the message loop.
    void HandleEvent(const TNotifyEvent& handler, TObject* sender);

    // Runs `action` whenever a handler has ended, before an error it raised
    // is shown: for controls whose work must be on the screen by then.
    void AtEveryHandlerEnd(std::function<void()> action);

    // The standard error dialog: a modal message box with the error's text.
    void ShowException(const std::string& message);

    // Replaces the error dialog (tests record the messages instead); an
    // empty function restores the standard one. Returns the one replaced.
    using TErrorDialog = std::function<void(const std::string& message)>;
    TErrorDialog SetErrorDialog(TErrorDialog dialog);

    // Releases every form; the next completed form is the main window again.
    void DestroyForms();

    // The program's name, the error dialog's title.
    std::string Title;
    // The program's desktop entry id: desktops match its windows with the
    // installed menu entry and icon by it.
    void SetDesktopId(const std::string& id);

private:
    void FormConstructed(std::unique_ptr<TForm> form);

    QApplication* qtApplication_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    TErrorDialog errorDialog_;
    std::vector<std::function<void()>> handlerEndActions_;
};

extern TApplication* const Application;

// Ends the process at once, with the given exit code; nothing after the
// call runs.
[[noreturn]] void Halt(int exitCode);

// A planned, quiet stop: thrown by Abort, it ends the running handler as an
// error would, but the handler edge shows nothing.
class TAbort { };
[[noreturn]] void Abort();
