// Draws the editor's art: the panel and the two knob filmstrips, at scale 2.
//   corvale-art-generator <output folder> <Roboto font folder>
// The output is the same on every run: all texture comes from fixed seeds.
#include "ArtCommon.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <output folder> <Roboto font folder>\n";
        return 2;
    }
    const std::string out = argv[1];
    int status = 0;
    try {
        corvale_art::loadFonts(argv[2]);
        corvale_art::drawPanel(out + "/CorvalePanel@2x.png");
        corvale_art::drawFilmstrip(out + "/CorvaleSmall@2x.png", false);
        corvale_art::drawFilmstrip(out + "/CorvaleLarge@2x.png", true);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        status = 1;
    }
    corvale_art::releaseFonts();
    return status;
}
