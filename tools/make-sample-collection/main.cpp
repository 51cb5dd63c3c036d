/*
 * Hands the directory argument to the collection writer and turns a standard exception into exit
 * code 1.
 */
#include "CollectionWriter.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // argc counts the program name, so 2 means one argument.
    if (argc != 2) {
        std::cerr << "usage: make-sample-collection <dir>\n";
        return 2;
    }
    try {
        sample::WriteCollection(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "make-sample-collection: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
