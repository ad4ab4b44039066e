/*
 * Passes the words after the program name to Run and returns its exit code.
 */
#include <iostream>

#include "KivImage.h"

int main(int argc, char** argv) {
  return kiv::image::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
