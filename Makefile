# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/deps.sh), then configure and build.
# `make install` puts the program under PREFIX (default /usr/local; DESTDIR is honoured).
PRESET ?= default
ARGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test build deps install format format-check clean

deps:
	@bash scripts/deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/bin/larkbell $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

format-check:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
