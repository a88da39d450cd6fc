// The trainer's program: one run from the folder it was started from.
#include "app/Entry.h"
#include "platform/Files.h"

int main() {
    TrainerSettings settings;
    settings.programFolder = platform::ExecutableFolder();
    return RunTrainer(settings);
}
