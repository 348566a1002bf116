// The engine as a WebAssembly module in a Web Worker. There is no input
// thread: the worker hands over one command line at a time, and every line
// the engine writes goes back through the module's onLine.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/commands.h"
#include "engine/engine.h"

namespace {

// The module's JavaScript side: Module.onLine gets each output line's bytes,
// without its line end; Module.stopWanted says whether the page wants the
// move now.
EM_JS(void, tolvarine_post_line, (const char* text, int length),
      { Module.onLine(HEAPU8.subarray(text, text + length)); });
EM_JS(int, tolvarine_stop_wanted, (), { return Module.stopWanted() ? 1 : 0; });

// The one place that decides where output lines go.
void emitLine(std::string_view line) {
  tolvarine_post_line(line.data(), static_cast<int>(line.size()));
}

// std::cout cut into whole lines for emitLine; the engine writes each line
// in one or more pieces, always ending it with '\n'.
class LineBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::string_view text(s, static_cast<std::size_t>(n));
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
      pending_.append(text.substr(0, end));
      emitLine(pending_);
      pending_.clear();
      text.remove_prefix(end + 1);
    }
    pending_.append(text);
    return n;
  }

 private:
  std::string pending_;
};

LineBuffer lineBuffer;
std::unique_ptr<tolvarine::Engine> engine;

}  // namespace

// Builds the engine and prints what the console engine prints at start-up;
// the worker passes "-book" as an argument as a command line would.
int main(int argc, char** argv) {
  std::cout.rdbuf(&lineBuffer);
  engine = std::make_unique<tolvarine::Engine>();
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-book") tolvarine::bookEnabled = true;
  }
  std::cout << "Tolvarine Chess Engine, V0.26 KX\n"
               "Copyright (C) the Tolvarine developers\n"
               "Written and maintained by the Tolvarine developers\n"
               "Provided as is, without warranty of any kind\n"
               "Speaks the xboard protocol from the start; send \"uci\" for UCI\n"
               "Start it with -book to play from its internal opening book\n";
  // Searches ask the page from depth 4 on, where they would ask the input.
  engine->listenDuringSearch([] { return tolvarine_stop_wanted() != 0; });
  return 0;
}

// Runs one command line (its bytes, without the line end). 0 once the line
// asks the engine to quit; the module must not be given another.
extern "C" EMSCRIPTEN_KEEPALIVE int tolvarine_command(const char* text, int length) {
  return tolvarine::runCommand(*engine, std::string_view(text, static_cast<std::size_t>(length)),
                               nullptr)
             ? 1
             : 0;
}
