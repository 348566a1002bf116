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
  engine->configure(tolvarine::settingsFromCommandLine(argc, argv));
  engine->output().lines(tolvarine::kBanner);

  tolvarine::CommandLoop commands(*engine);
  tolvarine::CommandInput input;
  std::string line;
  while (input.next(line)) {
    if (!commands.run(line, &input)) break;
  }
  return 0;
}
