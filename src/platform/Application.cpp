#include "Application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "EndingSignals.h"
#include "Font.h"
#include "QtBridge.h"
#include "StartUp.h"
#include "runtime/Arithmetic.h"

namespace {

TApplication TheApplication;

} // namespace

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

void TApplication::Initialize(
    int& argc, char** argv, int failureStatus, const std::string& purpose, TWindowsFor windowsFor)
{
    SetUpFloatingPointUnit();
    if (qtApplication_)
        return;
    const TStartUp startUp(argc, argv, failureStatus, purpose, windowsFor);
    qtApplication_ = new QApplication(argc, argv);
    // Qt takes the user's locale for the C library as well; numbers the
    // program prints (as the renderer's) keep the point in every locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    // The default font names a family alias ("Sans Serif"); Qt would match
    // it against every installed family, and its fallbacks too, for each
    // size asked. The installed face it stands for is found once.
    QFont standard = QApplication::font();
    if (const std::string face = ResolvedFace(FromQString(standard.family())); !face.empty()) {
        standard.setFamilies({ToQString(face)});
        QApplication::setFont(standard);
    }
}

void TApplication::SetDesktopId(const std::string& id)
{
    // Desktops match the windows with the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(ToQString(id));
    // The windows' own icon is the program's copy, built in: looking it up
    // in the icon themes walks every theme's folders when the program is
    // not installed, and finds the same picture when it is.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(size).arg(ToQString(id));
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    QApplication::setWindowIcon(icon.isNull() ? QIcon::fromTheme(ToQString(id)) : icon);
}

void TApplication::FormConstructed(std::unique_ptr<TForm> form)
{
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    HandleEvent(created->OnCreate, created);
    if (!mainForm_) {
        mainForm_ = created;
        // Closing the main window ends the program.
        created->OnClose = [this] { Terminate(); };
    }
    created->Show();
}

void TApplication::Run()
{
    if (terminated_)
        return;
    const TEndingSignals endingSignals([this] { Terminate(); });
    QApplication::exec();
    if (endingSignals.Received())
        endingSignals.EndByIt();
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
    // An ending signal goes before the input queued behind it.
    TEndingSignals::EndIfOneCame();
    std::optional<std::string> error;
    try {
        handler(sender);
    } catch (const TAbort&) {
        // A planned stop: nothing to show.
    } catch (const std::exception& exception) {
        error = exception.what();
    } catch (...) {
        error = "Unknown error";
    }
    for (const std::function<void()>& action : handlerEndActions_)
        action();
    TEndingSignals::EndIfOneCame();
    if (error)
        ShowException(*error);
}

void TApplication::AtEveryHandlerEnd(std::function<void()> action)
{
    handlerEndActions_.push_back(std::move(action));
}

void TApplication::ShowException(const std::string& message)
{
    if (errorDialog_) {
        errorDialog_(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(Title), ToQString(message), QMessageBox::Ok);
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
    std::fflush(nullptr);
    std::exit(exitCode);
}
