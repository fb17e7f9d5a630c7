#include "ControlPanel.h"
#include "DrawWatcher.h"
#include "Program.h"
#include "platform/Application.h"
#include "story/PixelStory.h"

int main(int argc, char* argv[])
{
    Application->Initialize(argc, argv);
    Application->Title = kProgramTitle;
    Application->SetDesktopId(kDesktopId);
    Application->CreateForm(Control_Panel);
    // A click on the picture tells how that pixel came out in the last
    // Draw, which every Draw's watchers keep the start of.
    TellPixelStories(*Draw2D, DrawWatchers);
    Application->Run();
    return 0;
}
