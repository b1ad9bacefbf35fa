#include "app/reader_app.h"

int main(int argc, char** argv) {
  CReaderApp app(argc, argv);
  app.InitInstance();
  return 0;
}
