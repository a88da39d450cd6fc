// The trainer's program: one run from the folder it was started from.
#include "app/Entry.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "screens/drill/DrillScreens.h"

int main() {
    // First of all: a TERM at any point of the start ends the run as it does during play.
    platform::CatchEndSignals();
    RegisterDrillScreens();
    TrainerSettings settings;
    settings.programFolder = platform::ExecutableFolder();
    return RunTrainer(settings);
}
