// The engine as a WebAssembly module in a Web Worker. There is no input
// thread: the worker hands over one command line at a time, and every line
// the engine writes goes back through the module's onLine.
#include <emscripten.h>

#include <memory>
#include <string_view>

#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/output.h"

namespace {

// The module's JavaScript side: Module.onLine gets each output line's bytes,
// without its line end; Module.stopWanted says whether the page wants the
// move now.
EM_JS(void, tolvarine_post_line, (const char* text, int length),
      { Module.onLine(HEAPU8.subarray(text, text + length)); });
EM_JS(int, tolvarine_stop_wanted, (), { return Module.stopWanted() ? 1 : 0; });

// The engine's output object hands over whole lines, one or more at a time.
void postLines(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    tolvarine_post_line(text.data(), static_cast<int>(end));
    text.remove_prefix(end + 1);
  }
}

std::unique_ptr<tolvarine::Engine> engine;
std::unique_ptr<tolvarine::CommandLoop> commands;

}  // namespace

// Builds the engine and prints what the console engine prints at start-up;
// the worker passes "-book" as an argument as a command line would.
int main(int argc, char** argv) {
  engine = std::make_unique<tolvarine::Engine>(tolvarine::Output(postLines));
  engine->configure(tolvarine::settingsFromCommandLine(argc, argv));
  engine->output().lines(tolvarine::kBanner);
  commands = std::make_unique<tolvarine::CommandLoop>(*engine);
  // Searches ask the page from depth 4 on, where they would ask the input.
  engine->listenDuringSearch([] { return tolvarine_stop_wanted() != 0; });
  return 0;
}

// Runs one command line (its bytes, without the line end). 0 once the line
// asks the engine to quit; the module must not be given another.
extern "C" EMSCRIPTEN_KEEPALIVE int tolvarine_command(const char* text, int length) {
  return commands->run(std::string_view(text, static_cast<std::size_t>(length)), nullptr) ? 1 : 0;
}
