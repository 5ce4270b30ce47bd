/*
 * Command-line entry that writes the default working-folder files into one folder; a wrong
 * argument count returns 2, a failure returns 1.
 */
#include "AssetWriter.h"

#include <exception>
#include <iostream>

// drumtide-make-assets FOLDER: writes the default working-folder files.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: drumtide-make-assets OUTPUT-FOLDER\n";
        return 2;
    }
    try {
        dt::assets::writeDefaultAssets(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "drumtide-make-assets: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
