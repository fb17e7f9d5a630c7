#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <xcb/xcb.h>

#include "runtime/Arithmetic.h"
#include "QtBridge.h"

namespace {

TApplication TheApplication;

// Environment variables with which Qt scales windows and their contents to a
// screen's pixel density. The layouts are in device pixels, one per layout
// pixel, so these are cleared before Qt reads them.
constexpr const char* kScalingVariables[] = {
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_DPI_ADJUSTMENT_POLICY",
    "QT_USE_PHYSICAL_DPI",
    "QT_DEVICE_PIXEL_RATIO",
    "QT_FONT_DPI",
};

void NeutraliseScaling()
{
    for (const char* variable : kScalingVariables)
        qunsetenv(variable);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

std::string ProgramName(int argc, char** argv)
{
    return argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "program";
}

// Qt ends the process with an abort when its platform can't start, and
// advises reinstalling. While the application object is made, that becomes
// one plain line and the start-up failure status; Qt's own lines are held
// back.
std::string StartingProgram;
int StartFailureStatus = 1;

void PlatformFailure(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s: cannot start: the Qt platform plugin \"%s\" could not be loaded\n",
        StartingProgram.c_str(), qgetenv("QT_QPA_PLATFORM").constData());
    std::_Exit(StartFailureStatus);
}

} // namespace

std::string DisplayProblem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return "there is no display to show its windows on (DISPLAY is not set)";
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? "cannot open display " + display.toStdString() : std::string();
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

void TApplication::Initialize(int& argc, char** argv, int failureStatus)
{
    SetUpFloatingPointUnit();
    if (qtApplication_)
        return;
    NeutraliseScaling();
    const std::string program = ProgramName(argc, argv);
    // Windows are placed at fixed screen positions, which only X11 honours.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
        if (const std::string problem = DisplayProblem(); !problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
            if (qEnvironmentVariableIsEmpty("DISPLAY"))
                std::fputs("Start it from a graphical session, or under Xvfb.\n", stderr);
            std::exit(failureStatus);
        }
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
    StartingProgram = program;
    StartFailureStatus = failureStatus;
    const QtMessageHandler previous = qInstallMessageHandler(PlatformFailure);
    qtApplication_ = new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    // Desktops match the windows with the installed menu entry and icon.
    QGuiApplication::setDesktopFileName("org.shadedlettering.ShadedLettering");
    QApplication::setWindowIcon(QIcon::fromTheme("org.shadedlettering.ShadedLettering"));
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
    } catch (const TAbort&) {
        // A planned stop: nothing to show.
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

void Abort()
{
    throw TAbort{};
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
