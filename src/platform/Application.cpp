#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Arithmetic.h"
#include "QtBridge.h"

namespace {
TApplication TheApplication;
}

TApplication* const Application = &TheApplication;

TApplication::TApplication() = default;

// The forms and the Qt application live until the process ends: by the
// time static objects are destroyed, Qt's own globals may be gone, and the
// window system releases a finished process's windows anyway.
TApplication::~TApplication()
{
    for (std::unique_ptr<TForm>& form : forms_)
        static_cast<void>(form.release());
}

void TApplication::Initialize(int& argc, char** argv)
{
    SetUpFloatingPointUnit();
    if (qtApplication_)
        return;
    // The windows are laid out in device pixels, whatever the screen's
    // pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            const std::string program
                = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
            std::fprintf(stderr,
                "%s: there is no display to show its windows on (DISPLAY is not set).\n"
                "Start it from a graphical session, or under Xvfb.\n",
                program.c_str());
            std::exit(1);
        }
        // Windows are placed at fixed screen positions, which only X11
        // honours.
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder and complains on every start
        // without one. The folder is used only when it really is private:
        // ours, not a link, and closed to everyone else.
        const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
        struct stat status { };
        mkdir(folder.c_str(), 0700);
        if (lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid()
            && (status.st_mode & 0777) == 0700)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
    }
    qtApplication_ = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::FormConstructed(std::unique_ptr<TForm> form)
{
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    HandleEvent(created->OnCreate, created);
    if (!mainForm_)
        mainForm_ = created;
    created->Show();
}

void TApplication::Run()
{
    if (!terminated_)
        QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QApplication::quit();
}

void TApplication::ProcessMessages()
{
    QApplication::processEvents();
}

void TApplication::HandleEvent(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(const std::string& message)
{
    if (errorDialog_) {
        errorDialog_(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(Title()), ToQString(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TApplication::TErrorDialog TApplication::SetErrorDialog(TErrorDialog dialog)
{
    return std::exchange(errorDialog_, std::move(dialog));
}

void TApplication::DestroyForms()
{
    mainForm_ = nullptr;
    while (!forms_.empty())
        forms_.pop_back();
}

void Halt(int exitCode)
{
    // Let the window system see what the handler did (a hidden window)
    // before the connection closes.
    if (qApp)
        QGuiApplication::sync();
    std::fflush(nullptr);
    std::exit(exitCode);
}
