#pragma once
// Who runs the update checker: the home controller quietly after each load (one checker
// for its whole life), and the about screen on request (one checker per opening).
namespace ravo {

class HomeController;
class Navigator;
class Registry;
class ScreenHelpers;

void installHomeUpdateCheck(Registry &registry, HomeController &home);
void installScreenUpdateCheck(Registry &registry, Navigator &navigator, ScreenHelpers &helpers);

} // namespace ravo
