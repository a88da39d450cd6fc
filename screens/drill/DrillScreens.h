#pragma once

// Registers the drill's screens (title, menu and its intro, options, questions, calculator,
// test results, records) and the table pieces' player cards with the scene table. The program
// calls it once before its loop runs.
void RegisterDrillScreens();
