# Set-up and checks; CMake does the building underneath.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
NATIVE := build/native
M32 := build/m32
WINDOWS := build/windows
ARM64 := build/arm64

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
RUN_PACKAGES := cmake make g++ googletest
# The cross builds: MinGW-w64's POSIX threads variant, the ARM64 compiler.
# (The 32-bit build takes g++-12-multilib: g++-multilib's gcc-multilib conflicts
# with the ARM64 compiler.)
WINDOWS_PACKAGES := $(RUN_PACKAGES) g++-mingw-w64-x86-64-posix
ARM64_PACKAGES := $(RUN_PACKAGES) g++-aarch64-linux-gnu
TEST_PACKAGES := $(RUN_PACKAGES) g++-12-multilib valgrind clang libclang-rt-14-dev clang-format \
	stockfish xboard xvfb xauth xdotool polyglot fairymax
TEST_PACKAGES += $(WINDOWS_PACKAGES) wine64 $(ARM64_PACKAGES) qemu-user
# make deb: dpkg-dev for dpkg-buildflags and dpkg-shlibdeps, file for CPack to
# find the binaries; its test also lints the package and the manual page.
DEB_PACKAGES := cmake make g++ dpkg-dev file
TEST_PACKAGES += $(DEB_PACKAGES) lintian man-db mandoc
# The browser build: emscripten compiles the engine, the page's tests drive
# Debian's chromium.
WEB_PACKAGES := cmake make emscripten
TEST_PACKAGES += $(WEB_PACKAGES) chromium

# check: the quick inner loop.
.PHONY: run check test install deps-run deps-test native m32 windows arm64 clean format format-check tsan
.PHONY: deps-windows deps-arm64 windows-tests test-linux test-windows test-arm64
.PHONY: deps-web wasm web web-test web-run test-web

# Installs, with apt-get, whichever of the given Debian packages are missing.
define install_missing
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

deps-arm64:
	$(call install_missing,$(ARM64_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))
	@# The strict check runs on Node.js; a machine may have its own node and npm
	@# (whose nodejs package conflicts with Debian's npm), else Debian's are used.
	@command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || \
	  { $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq nodejs npm; }

native:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

m32:
	cmake -S . -B $(M32) -DCMAKE_BUILD_TYPE=Release -DTOLVARINE_M32=ON >/dev/null
	cmake --build $(M32) -j $(JOBS)

# build/windows/tolvarine.exe, static, and the zip to download beside it.
windows: deps-windows
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS) --target tolvarine tolvarine_zip

windows-tests: windows
	cmake --build $(WINDOWS) -j $(JOBS) --target unit_tests

# build/arm64/tolvarine, static, for a Raspberry Pi with a 64-bit system; its
# tests run under qemu-aarch64.
arm64: deps-arm64
	cmake -S . -B $(ARM64) -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTOLVARINE_STATIC=ON >/dev/null
	cmake --build $(ARM64) -j $(JOBS)

# The engine's threads under ThreadSanitizer: build/tsan, and the tests that
# go through its input thread (make test runs it too).
tsan: deps-run
	tests/hardening/tsan.sh build/tsan

# The quick inner loop: the native engine, its unit tests and transcripts,
# installing nothing beyond what make run does; make test is the whole proof.
# (The cross-checks against stockfish and chess.js need test packages; the
# tests labelled wallclock play on the wall clock for a minute and more.)
check: deps-run native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) -E '^(crosscheck|stress|strict)\.' \
	  -LE '^wallclock$$'

run: deps-run
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(NATIVE) -j $(JOBS) --target tolvarine
	./$(NATIVE)/tolvarine

# The four groups, the cross and browser builds included, run side by side
# (TEST_GROUPS=1: one after the other): the cross suites fill the time the
# native one spends waiting on real-time games.
TEST_GROUPS ?= 4
test: deps-test format-check native m32
	$(MAKE) --no-print-directory -j $(TEST_GROUPS) --output-sync=line \
	  test-linux test-windows test-arm64 test-web

test-linux:
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)
	ctest --test-dir $(M32) --output-on-failure -j $(JOBS)
	tests/compare_builds.sh $(NATIVE)/tolvarine \
	  $$(if [ -x $(M32)/run-tolvarine ]; then echo $(M32)/run-tolvarine; else echo $(M32)/tolvarine; fi)
	@# The ponder hit's timing is compared against a search that a sanitized,
	@# board-checking build makes several times slower: not measured there.
	tests/hardening/sanitizers.sh build/asan -E '^WallClockGame\.APonderHitCountsThePonderedTime$$'
	tests/hardening/tsan.sh build/tsan
	tests/hardening/valgrind.sh $(NATIVE)/tolvarine
	tests/hardening/fuzz_smoke.sh 20 build/fuzz
	tests/peers/xboard_fairymax.sh $(NATIVE)/tolvarine
	tests/peers/xboard_polyglot_uci.sh $(NATIVE)/tolvarine
	VARIANT=fischerandom tests/peers/xboard_fairymax.sh $(NATIVE)/tolvarine
	VARIANT=fischerandom tests/peers/xboard_polyglot_uci.sh $(NATIVE)/tolvarine
	$(MAKE) deb && tests/packaging/debian_package.sh $(DEB)/tolvarine_*.deb

test-windows: windows-tests
	tests/platforms/windows.sh $(WINDOWS) $(NATIVE)/tolvarine

test-arm64: arm64
	ctest --test-dir $(ARM64) --output-on-failure -j $(JOBS)
	tests/compare_builds.sh $(NATIVE)/tolvarine $(ARM64)/run-tolvarine

test-web: web-test

# The browser version: the engine as WebAssembly in build/wasm, the static
# site in build/web (the page, its worker, the module, the board's pictures).
WASM := build/wasm
WEB := build/web
# Debian's emscripten runs its JavaScript tools on node with the modules it
# installed in /usr/share/nodejs, which a node of another origin does not
# look in.
WEB_NODE_PATH := /usr/share/nodejs
WEB_NPM_STAMP := web/node_modules/.installed-lock

deps-web:
	$(call install_missing,$(WEB_PACKAGES))
	@command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || \
	  { $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq nodejs npm; }
	@cmp -s web/package-lock.json $(WEB_NPM_STAMP) || \
	  { npm ci --prefix web --no-audit --no-fund --loglevel=error && \
	    cp web/package-lock.json $(WEB_NPM_STAMP); }

wasm: deps-web
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=Release \
	  -DTOLVARINE_TESTS=OFF >/dev/null
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WASM) -j $(JOBS) --target tolvarine_web

web: wasm
	node web/build.mjs $(WASM) $(WEB)

# The engine module's transcripts and benchmark under node, the static
# server and the page's clock rules, then the page in headless chromium:
# whole games, served with and without the isolation headers, and then its
# features one by one.
web-test: web
	$(call install_missing,chromium)
	tests/web/transcripts.sh $(WASM)/tolvarine.js
	node --test tests/web/serve_test.mjs tests/web/clock_test.mjs tests/web/chess960_test.mjs \
	  tests/web/engine_test.mjs tests/web/model_test.mjs tests/web/pgn_test.mjs tests/web/storage_test.mjs
	node tests/web/browser_test.mjs $(WEB) build/web-test
	node tests/web/features_test.mjs $(WEB) build/web-test

WEB_PORT ?= 8080
web-run: web
	node web/serve.mjs $(WEB) --port $(WEB_PORT)

# Installation, as Debian's engines lay it out: PREFIX/games/tolvarine (BINDIR),
# the manual page and the plugin files under PREFIX/share. install.log lists
# the files and then the folders that did not exist before (or that the last
# install made), deepest first: what uninstall removes.
BINDIR ?= games
INSTALL_LOG ?= $(NATIVE)/install.log
.PHONY: uninstall deb deps-deb

install: native
	cmake -S . -B $(NATIVE) -DTOLVARINE_BINDIR=$(BINDIR) >/dev/null
	@stage=$$(mktemp -d) && old=$$(cat $(INSTALL_LOG) 2>/dev/null); \
	DESTDIR=$$stage cmake --install $(NATIVE) --prefix $(PREFIX) >/dev/null && \
	(cd $$stage && find . -mindepth 1 -type f | sed 's|^\.||' | sort && \
	 find . -mindepth 1 -type d | sed 's|^\.||' | sort -r) | \
	while read -r p; do p="$(DESTDIR)$$p"; \
	  if [ ! -d "$$p" ] || printf '%s\n' "$$old" | grep -qxF -- "$$p"; then echo "$$p"; fi; \
	done > $(INSTALL_LOG); status=$$?; rm -rf $$stage; exit $$status
	DESTDIR=$(DESTDIR) cmake --install $(NATIVE) --prefix $(PREFIX)

uninstall:
	@[ -f $(INSTALL_LOG) ] || { echo "nothing installed: no $(INSTALL_LOG)"; exit 1; }
	@while read -r p; do \
	  if [ -d "$$p" ]; then rmdir -- "$$p" && echo "Removed folder $$p"; \
	  elif [ -e "$$p" ] || [ -L "$$p" ]; then rm -f -- "$$p" && echo "Removed $$p"; fi; \
	done < $(INSTALL_LOG)
	@rm -f $(INSTALL_LOG)

# The Debian package, built apart with Debian's hardening flags: $(DEB)/tolvarine_VERSION_ARCH.deb.
DEB := build/deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deps-deb:
	$(call install_missing,$(DEB_PACKAGES))

deb: deps-deb
	rm -f $(DEB)/tolvarine_*.deb
	cmake -S . -B $(DEB) -DCMAKE_BUILD_TYPE=Release -DTOLVARINE_TESTS=OFF -DTOLVARINE_DEBIAN=ON \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	cmake --build $(DEB) -j $(JOBS) --target tolvarine tolvarine_docs
	cd $(DEB) && cpack -G DEB

# The generated book tables keep the layout bookgen writes.
FORMAT_FILES = $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
	'tools/*.cpp' 'tools/*.h' | grep -v '^src/book/book_lines.cpp$$')
format:
	clang-format -i $(FORMAT_FILES)

# make test fails on a source that make format would change.
format-check:
	clang-format --dry-run -Werror $(FORMAT_FILES)

clean:
	rm -rf build
