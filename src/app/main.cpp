#include "ControlPanel.h"
#include "platform/Application.h"

int main(int argc, char* argv[])
{
    Application->Initialize(argc, argv);
    Application->CreateForm(Control_Panel);
    Application->Run();
    return 0;
}
