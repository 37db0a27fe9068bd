# Kestrel: the two commands people use are `make run` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# `make test` builds once, in a folder of its own, with clang, AddressSanitizer +
# UndefinedBehaviorSanitizer and libFuzzer instrumentation: the whole suite then runs under the
# sanitizers (a leak or undefined behaviour fails it) and the same build holds the fuzz targets.
# `make run` keeps the plain optimised build in $(BUILD_DIR). Unoptimised: with the sanitizers,
# -O1 takes twice as long to compile, and the suite is not bound by the speed of our code.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -gline-tables-only" \
	-DKESTREL_SANITIZE=ON -DKESTREL_FUZZ=ON
FUZZ_SECONDS ?= 60
# The short fuzz run that is part of `make test`.
TEST_FUZZ_SECONDS ?= 20

.PHONY: deps configure build run test test-sanitize sanitize-build fuzz bench clean format \
	test-windows windows-syntax

deps:
	bash scripts/deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/bin/kestrel

test: sanitize-build
	bash scripts/run-tests.sh $(SANITIZE_DIR)
	bash scripts/fuzz.sh $(SANITIZE_DIR) $(TEST_FUZZ_SECONDS)

$(SANITIZE_DIR)/build.ninja:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja $(SANITIZE_FLAGS)

sanitize-build: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR)

# The suite under the sanitizers without the fuzz run.
test-sanitize: sanitize-build
	bash scripts/run-tests.sh $(SANITIZE_DIR)

# make fuzz FUZZ_SECONDS=N: every target for N seconds; fails on a finding.
fuzz: sanitize-build
	bash scripts/fuzz.sh $(SANITIZE_DIR) $(FUZZ_SECONDS)

# The Windows spooler backend cross-built with MinGW-w64 and checked under Wine against the
# private CUPS scheduler (scripts/test-windows.sh). Not part of `make test`.
WINDOWS_DIR ?= $(BUILD_DIR)-windows
test-windows:
	bash scripts/test-windows.sh $(WINDOWS_DIR)

# The print service's Qt-facing sources compiled for Windows, syntax only (no MinGW Qt to link).
windows-syntax:
	bash scripts/check-windows-syntax.sh

bench: deps
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR)-bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(SANITIZE_DIR) $(WINDOWS_DIR)
