# Set-up and checks; CMake does the building underneath.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
NATIVE := build/native
M32 := build/m32

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
RUN_PACKAGES := cmake make g++ googletest
TEST_PACKAGES := $(RUN_PACKAGES) g++-multilib valgrind clang libclang-rt-14-dev \
	stockfish xboard xvfb xauth polyglot fairymax nodejs npm

.PHONY: run test install deps-run deps-test native m32 clean format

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

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

native:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

m32:
	cmake -S . -B $(M32) -DCMAKE_BUILD_TYPE=Release -DTOLVARINE_M32=ON >/dev/null
	cmake --build $(M32) -j $(JOBS)

run: deps-run
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(NATIVE) -j $(JOBS) --target tolvarine
	./$(NATIVE)/tolvarine

test: deps-test native m32
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)
	ctest --test-dir $(M32) --output-on-failure -j $(JOBS)
	tests/compare_builds.sh $(NATIVE)/tolvarine $(M32)/tolvarine
	tests/hardening/sanitizers.sh build/asan
	tests/hardening/valgrind.sh $(NATIVE)/tolvarine
	tests/hardening/fuzz_smoke.sh 20 build/fuzz
	tests/peers/xboard_fairymax.sh $(NATIVE)/tolvarine
	tests/peers/xboard_polyglot_uci.sh $(NATIVE)/tolvarine

install: native
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 $(NATIVE)/tolvarine $(DESTDIR)$(PREFIX)/bin/tolvarine

# The generated book tables keep the layout bookgen writes.
format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
	  'tools/*.cpp' 'tools/*.h' | grep -v '^src/book/book_lines.cpp$$')

clean:
	rm -rf build
