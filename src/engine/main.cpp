#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/command_input.h"
#include "engine/commands.h"
#include "engine/engine.h"

int main(int argc, char** argv) {
  // Every reply reaches the interface at once. Input is read beneath the C
  // library (CommandInput), which then never takes standard output's lock.
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  auto engine = std::make_unique<tolvarine::Engine>();

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "-book") tolvarine::bookEnabled = true;
    if (arg == "-variety") engine->setBookVariety(true);
    if (arg == "-rules") engine->setFullRules(true);
  }

  engine->output().lines(
      "Tolvarine Chess Engine, V0.26 KX\n"
      "Copyright (C) the Tolvarine developers\n"
      "Written and maintained by the Tolvarine developers\n"
      "Provided as is, without warranty of any kind\n"
      "Speaks the xboard protocol from the start; send \"uci\" for UCI\n"
      "Start it with -book to play from its internal opening book\n");

  tolvarine::CommandInput input;
  std::string line;
  while (input.next(line)) {
    if (!tolvarine::runCommand(*engine, line, &input)) break;
  }
  return 0;
}
