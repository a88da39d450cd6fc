// The trainer's program: one run from the folder it was started from.
#include "app/Entry.h"
#include "platform/Files.h"
#include "screens/drill/DrillScreens.h"

int main() {
    RegisterDrillScreens();
    TrainerSettings settings;
    settings.programFolder = platform::ExecutableFolder();
    return RunTrainer(settings);
}
