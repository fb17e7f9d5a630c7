/*
 * Starts the program; TellPixelStories follows CreateForm because it uses Control_Panel, and
 * precedes Run, which handles the clicks.
 */
#include "ControlPanel.h"
#include "PixelStory.h"
#include "Program.h"
#include "platform/Application.h"

int main(int argc, char* argv[])
{
    Application->Initialize(argc, argv);
    Application->Title = kProgramTitle;
    Application->SetDesktopId(kDesktopId);
    Application->CreateForm(Control_Panel);
    TellPixelStories();
    Application->Run();
    return 0;
}
