/*
 * Fills the scene table with one factory per drill screen, each making a new scene object when
 * called. It also registers the menu intro's factory and the pair of functions that build and
 * delete the player cards.
 */
#include "screens/drill/DrillScreens.h"

#include "app/ScreenRegistry.h"
#include "screens/drill/FuCalculatorScreen.h"
#include "screens/drill/MenuScreens.h"
#include "screens/drill/OptionScene.h"
#include "screens/drill/RecordsScreen.h"
#include "screens/drill/TableScene.h"
#include "screens/drill/TestResultsScreen.h"
#include "screens/drill/TitleScene.h"
#include "screens/table/PlayerCard.h"

void RegisterDrillScreens() {
    RegisterScreen(SCREEN_TITLE, [](int) -> CTaskObject* { return new CTitleScene; });
    RegisterScreen(SCREEN_OPTIONS, [](int) -> CTaskObject* { return new COptionScene; });
    // Only the questions screen passes on the mode its factory receives; the other factories
    // ignore it.
    RegisterScreen(SCREEN_QUESTIONS,
                   [](int mode) -> CTaskObject* { return new CTableScene(mode); });
    RegisterScreen(SCREEN_CALCULATOR, [](int) -> CTaskObject* { return new CFuCalculatorScreen; });
    RegisterScreen(SCREEN_TEST_RESULTS, [](int) -> CTaskObject* { return new CTestResultsScreen; });
    RegisterScreen(SCREEN_RECORDS, [](int) -> CTaskObject* { return new CRecordsLauncherScene; });
    RegisterScreen(SCREEN_MAIN_MENU, [](int) -> CTaskObject* { return new CMainMenuScreen; });
    RegisterMenuIntro([]() -> CMenuIntroTask* { return new CMenuIntroScreen; });
    // The cards come from BuildPlaceholderPlayerCards and are freed by DeletePlayerCards.
    RegisterPlayerCards(BuildPlaceholderPlayerCards, DeletePlayerCards);
}
