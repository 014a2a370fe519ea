#include "gtk/app.hpp"

int main() { return quillmere::run(); }
