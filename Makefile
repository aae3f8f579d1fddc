# Short commands for users; CMake presets do the work (see README.md).
#
#   make demo    install what is missing, build the release module alone,
#                run examples/demo.sql in the sqlite3 shell
#   make test    install what is missing, build, run the Linux test suite
#                (with the clients: Python's sqlite3 and APSW, sqlite-utils,
#                litecli, better-sqlite3 on Node 20 or later, node:sqlite on
#                Node 22; and a second SQLite library in the process, built
#                from the verified amalgamation), all but the tests labelled
#                network; the compare's choice again under qemu-user as
#                x86-64 CPUs with and without AVX2
#   make build   build the release module: build/release/quorvel_sqlite_ext.so

.PHONY: all build demo test deps clean

# $(call preset,NAME): configure and build the CMake preset NAME (build/NAME),
# with the cache settings in CMAKE_FLAGS, if any.
preset = cmake --preset $(1) $(CMAKE_FLAGS) >/dev/null && cmake --build --preset $(1)

# Every build is a preset, made by one rule: make build-PRESET installs the
# groups of scripts/install-deps.sh it needs (deps_PRESET, else base), the
# verified SQLite amalgamation for the presets that build it themselves
# (the cross builds' SQLite), then configures and builds build/PRESET.
deps_linux-arm64 = base arm64
deps_linux-x86 = base x86
deps_linux-armhf = base armhf
deps_windows-x86 = base windows
deps_windows-x64 = base windows
deps_windows-arm64 = base windows-arm64
deps_bench = base bench
deps_bench-arm64 = base bench arm64
deps_bench-armhf = base bench armhf
deps_asan = base sanitize
deps_tsan = base sanitize
deps_fuzz = base sanitize
deps_wasm = base wasm
deps_dqlite = base dqlite
with_amalgamation = linux-arm64 linux-x86 linux-armhf windows-x86 windows-x64 windows-arm64 bench-arm64 bench-armhf
deps-%:
	@scripts/install-deps.sh $(or $(deps_$*),base)
	$(if $(filter $*,$(with_amalgamation)),scripts/fetch-sqlite-amalgamation.sh)
build-%: deps-%
	$(call preset,$*)

# make ctest-PRESET: configure, build and test build/PRESET, the preset's
# workflow (CMakePresets.json; CTest's environment in ctest_env_PRESET).
ctest-%: deps-%
	$(ctest_env_$*) cmake --workflow --preset $*

all: build

deps:
	@scripts/install-deps.sh base

build: build-release

demo: deps
	$(call preset,release) --target quorvel_sqlite_ext
	sqlite3 -batch :memory: -cmd ".load ./build/release/quorvel_sqlite_ext" < examples/demo.sql

# (The amalgamation is fetched before the build, which then builds the
# second SQLite library of the two-library test.)
test: deps
	@scripts/install-deps.sh clients cpus
	@scripts/install-node-client.sh
	@scripts/fetch-node22.sh linux-x64
	@scripts/fetch-sqlite-amalgamation.sh
	cmake --workflow --preset release

# The install path itself, from the npm registry: Node.js 22 with its npm
# into a scratch prefix, better-sqlite3 built for it (scripts.install_node).
.PHONY: test-install
test-install: build
	@scripts/install-deps.sh clients
	ctest --preset network

clean:
	rm -rf build dist

# Benchmarks: wall-time ratios (Google Benchmark; then std::sort of the 1M
# Contents paths, the compares interleaved, median of 9; then CREATE INDEX
# and ORDER BY on 2M of them against the byte-compare collation, with 0 and
# 4 threads),
# then instruction counts and mispredicted branches (callgrind), which are
# the figures to judge a change by; then the
# WebAssembly rows: each variant's compare counted by wabt's interpreter
# (bench/wasm/instructions.sh), and CREATE INDEX in @sqlite.org/sqlite-wasm
# under Node, each side module against BINARY and a JavaScript collation
# (bench/wasm). The
# real corpora are made once into build/bench/corpora (bench/corpora.sh).
CORPORA = build/bench/corpora
.PHONY: bench
bench: build-bench
	bench/corpora.sh $(CORPORA)
	build/bench/bench/quorvel_bench --benchmark_min_time=0.2 \
	  --corpus usr=$(CORPORA)/usr.paths --corpus node_modules=$(CORPORA)/node_modules.paths \
	  --corpus contents_1M=$(CORPORA)/contents_1M.paths
	[ ! -s $(CORPORA)/contents_1M.paths ] || build/bench/bench/quorvel_bench median $(CORPORA)/contents_1M.paths 9
	[ ! -s $(CORPORA)/contents_2M.paths ] || build/bench/bench/quorvel_bench create-index $(CORPORA)/contents_2M.paths 7
	[ ! -s $(CORPORA)/contents_2M.paths ] || build/bench/bench/quorvel_bench order-by $(CORPORA)/contents_2M.paths 7
	bench/instructions.sh build/bench --corpora $(CORPORA)
	$(MAKE) --no-print-directory build-wasm
	bench/wasm/instructions.sh
	@scripts/install-wasm-tests.sh
	node bench/wasm/bench.mjs $(CORPORA)

# The collation against a sort-key column indexed with BINARY, in database
# files of 100k paths of Debian's archive (the Contents corpus): size,
# inserts, computing the keys, the ordered scan, listing directories
# (bench/sortkey_bench.cpp; the figures of docs/frameworks.md).
.PHONY: bench-sortkey
bench-sortkey: build-bench
	bench/corpora.sh $(CORPORA)
	build/bench/bench/quorvel_sortkey_bench $(CORPORA)/contents_300k.paths 100000 5

# The same instruction counts for arm64 and for 32-bit ARM (armhf, as a
# Cortex-A15), under qemu-user: the NEON and the portable build against the
# byte compare (memcmp of the target's glibc, then the lengths), counted by
# function from qemu's block log (bench/instructions_arm.sh; about 8
# minutes each on 15 cores).
.PHONY: bench-arm64 bench-armhf
bench-arm64: build-bench build-bench-arm64
	bench/corpora.sh $(CORPORA)
	bench/instructions_arm.sh arm64
bench-armhf: build-bench build-bench-armhf
	bench/corpora.sh $(CORPORA)
	bench/instructions_arm.sh armhf

# The C++ suite under AddressSanitizer + UBSan (leaks included) and under
# ThreadSanitizer, each with its own instrumented module (build/asan,
# build/tsan). The shell tests and the export check apply to the release
# build only.
.PHONY: test-sanitize
test-sanitize: ctest-asan ctest-tsan

# libFuzzer targets: FUZZ_SECONDS each (default 600), from the seeds in
# fuzz/corpus; the working corpus grows in build/fuzz/corpus.
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz: build-fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The cross platforms, one pattern: make PLATFORM builds its presets,
# make test-PLATFORM runs each one's suite (ctest, with ctest_args_PRESET).
#
#   windows  the 32-bit and the 64-bit DLL (with MinGW-w64's libraries),
#            build/windows-x86 and build/windows-x64: the whole C++ suite and
#            the SQL files against each under Wine; and the arm64 DLL,
#            build/windows-arm64, whose suite is in C (tests/windows_arm64:
#            Debian has no C++ runtime for that target), under Debian's arm64
#            Wine in qemu-user (scripts/install-wine-arm64.sh)
#   windows-arm64  that one alone
#   arm64    the Linux arm64 module and static library, build/linux-arm64:
#            the C++ suite, the SQL files and the export check under qemu-user
#   armhf    the Linux 32-bit ARM module (Debian's armhf: ARMv7-A,
#            VFPv3-D16, hard float), build/linux-armhf, whose compare is
#            chosen in the entry point (NEON where AT_HWCAP reports it): the
#            suite under qemu-user as a Cortex-A15, and the compare's, the
#            registration's and the SQL files' tests again as a Cortex-A15
#            with NEON and one without (neon=off)
#   x86      the Linux 32-bit x86 module, build/linux-x86,
#            whose compare is chosen at load (SSE2 when the CPU has it): the
#            suite through the i686 loader, and the compare's and the
#            registration's tests again under qemu-user as a Pentium III and
#            a Pentium II (no SSE2)
#
# Each with SQLite built for the target from the verified amalgamation, and
# every build, native or cross, by the clang of cmake/llvm.version.
define cross_platform
.PHONY: $(1) test-$(1)
$(1): $(addprefix build-,$(2))
test-$(1): $(addprefix ctest-,$(2))
endef
ctest_env_linux-x86 = CTEST_PARALLEL_LEVEL=$$(nproc)
ctest_env_linux-armhf = CTEST_PARALLEL_LEVEL=$$(nproc)
ctest_env_windows-arm64 = CTEST_PARALLEL_LEVEL=$$(nproc)
# (Its tests need Debian's arm64 Wine, unpacked into build/wine-arm64.)
.PHONY: wine-arm64
wine-arm64: deps-windows-arm64
	@scripts/install-wine-arm64.sh
ctest-windows-arm64: wine-arm64
$(eval $(call cross_platform,windows,windows-x86 windows-x64 windows-arm64))
$(eval $(call cross_platform,windows-arm64,windows-arm64))
$(eval $(call cross_platform,arm64,linux-arm64))
$(eval $(call cross_platform,x86,linux-x86))
$(eval $(call cross_platform,armhf,linux-armhf))

# Replicated: quorvel-dqlite, a dqlite node with the extension registered
# (integrations/dqlite, build/dqlite); test-dqlite runs a three-node cluster
# on 127.0.0.1 through a leader failover and a restart.
.PHONY: dqlite test-dqlite
dqlite: build-dqlite

test-dqlite: dqlite
	/usr/bin/python3 tests/dqlite/cluster_test.py build/dqlite

# The release module, built once, in SQLite 3.7.17 to the newest in the npm
# registry (scripts/fetch-sqlite-versions.sh; make test covers Debian's): for
# each version its shell and the host suite, built in build/sqlite-versions
# from its amalgamation compiled once (tests/versions).
.PHONY: test-sqlite-versions
test-sqlite-versions: build
	scripts/fetch-sqlite-versions.sh
	CTEST_PARALLEL_LEVEL=$$(nproc) cmake --workflow --preset sqlite-versions

# The other hosts of docs/clients.md (Go, Java, Ruby, PHP, Perl, Tcl, Bun,
# Deno, libSQL's Node binding), installed first, each run from its snippets;
# one Node.js process with two SQLite libraries (better-sqlite3's and
# libSQL's), the module in a connection of each, in both orders; and the npm
# package's load(db) in every JavaScript host, from a tarball of the release
# module alone (build/hosts/npm).
.PHONY: test-hosts
test-hosts: build
	@scripts/install-deps.sh clients hosts
	@scripts/install-node-client.sh
	@scripts/fetch-node22.sh linux-x64
	@scripts/install-npm-hosts.sh
	/usr/bin/python3 tests/docs/run_snippets.py hosts docs/clients.md
	for order in better-first libsql-first; do \
	  NODE_PATH=build/node/node_modules:build/libsql/node_modules \
	    node tests/js_hosts/two_sqlites_node.js $(CURDIR)/build/release/quorvel_sqlite_ext $$order || exit 1; \
	done
	packaging/stage.sh release >/dev/null
	packaging/npm/build-npm.sh build/hosts/npm release >/dev/null
	tests/js_hosts/check_npm_load.sh build/hosts/npm/quorvel-sqlite-ext-*.tgz

# The frameworks and ORMs of docs/frameworks.md (Python's from Debian, Node's
# pinned in tests/frameworks/npm and checked by npm ci, PHP's PDO through
# FFI), installed first; the npm package and the wheel, built from the
# release module and installed beside them; the loaders' refusals of each
# framework's objects, and every snippet of the page.
.PHONY: test-frameworks
test-frameworks: build
	@scripts/install-frameworks.sh
	tests/frameworks/check_frameworks.sh

# The recipes of docs/frameworks.md for hosts outside Python, Node and PHP
# (Mono, LuaJIT, R, rusqlite, OCaml, GDAL, Qt through PyQt5, Emacs), each
# from Debian's packages (scripts/install-deps.sh recipes; Rust's crates
# from Debian's registry, offline), each snippet run as written
# (tests/recipes/recipe_kinds.py).
.PHONY: test-recipes
test-recipes: build
	@scripts/install-deps.sh recipes
	/usr/bin/python3 tests/docs/run_snippets.py recipes docs/frameworks.md

# The tools of docs/tools.md and the hosts of docs/frameworks.md that
# `make test-tools` installs (scripts/install-deps.sh tools): DB Browser for
# SQLite in a real window on an Xvfb display, driven by xdotool, its
# screenshots kept in build/tools/dbbrowser (tests/tools/dbbrowser_test.sh);
# then every tools snippet of both pages as written (ODBC through isql and
# pyodbc, php-fpm behind cgi-fcgi, VisiData, SpatiaLite, SQLCipher,
# sqldiff, Sequel, ActiveRecord, the Lua 5.4 C module;
# tests/tools/tool_kinds.py).
.PHONY: test-tools
test-tools: build
	@scripts/install-deps.sh tools
	tests/tools/dbbrowser_test.sh build/release/quorvel_sqlite_ext.so build/tools/dbbrowser
	/usr/bin/python3 tests/docs/run_snippets.py tools docs/tools.md
	/usr/bin/python3 tests/docs/run_snippets.py tools docs/frameworks.md

# WebAssembly: the module as a side module for SQLite's own WebAssembly
# build (@sqlite.org/sqlite-wasm), loaded by quorvel-sqlite-ext/wasm
# (build/wasm/quorvel_sqlite_ext.wasm; docs/wasm.md). test-wasm runs it in
# three pinned releases of @sqlite.org/sqlite-wasm under Node (against the
# model, which runs under Node's WASI, the frozen fixtures, the docs'
# snippets) and in Debian's headless Chromium (a Worker on OPFS).
.PHONY: wasm test-wasm
wasm: build-wasm

test-wasm: build wasm
	@scripts/install-deps.sh browser
	@scripts/install-node-client.sh typescript
	@scripts/fetch-node22.sh linux-x64
	@scripts/install-wasm-tests.sh
	packaging/stage.sh release >/dev/null
	packaging/npm/build-npm.sh build/wasm-test/npm release wasm >/dev/null
	tests/wasm/run.sh build/wasm-test/npm/quorvel-sqlite-ext-*.tgz

# Packages, into build/, for every platform of packaging/platforms.tsv (its
# builds are made first): the module of each stripped once into build/stage
# (packaging/stage.sh), which every package ships unchanged; the Debian
# packages of the Linux builds (build/*/packages/libsqlite3-mod-quorvel*.deb),
# a .zip of each Windows DLL (build/windows-*/packages), the npm package and
# the Python wheels of all of them, the Ruby gems of the table's gem
# platforms, and the two source packages that compile the static library's
# sources themselves, the Go module for mattn/go-sqlite3 (its proxy zip) and
# the Rust crate (build/packages). test-package checks each from the built
# artifact, installed or unpacked as a user would (the gems by gem install
# --local, the aarch64-linux one in Debian's arm64 Ruby under qemu-user,
# scripts/install-ruby-arm.sh; the Go module from a file:// GOPROXY; the
# crate from a directory registry beside Debian's; all offline), and shows
# those three checks packages made with one fault each, which they must
# reject.
.PHONY: package test-package platform-table
# The builds of the table; on a broken table, a target that shows why.
platform_builds = $(or $(addprefix build-,$(shell packaging/platforms.sh build 2>/dev/null)),platform-table)
platform-table:
	@packaging/platforms.sh build >/dev/null

package: $(platform_builds) wasm
	@scripts/install-deps.sh package languages
	packaging/stage.sh
	for build in $$(packaging/platforms.sh build deb | cut -f1); do packaging/debian/build-debs.sh $$build || exit 1; done
	for build in $$(packaging/platforms.sh build zip | cut -f1); do packaging/windows/build-zip.sh $$build || exit 1; done
	packaging/npm/build-npm.sh build/packages
	packaging/python/build-wheels.sh build/packages
	packaging/ruby/build-gems.sh build/packages
	packaging/go/build-go-module.sh build/packages
	packaging/rust/build-crate.sh build/packages

test-package: package
	@scripts/install-deps.sh clients languages
	@scripts/install-ruby-arm.sh arm64
	@scripts/install-node-client.sh typescript
	scripts/fetch-node22.sh
	for build in $$(packaging/platforms.sh build deb | cut -f1); do tests/packages/check_deb_package.sh $$build || exit 1; done
	tests/packages/check_deb_package_rejects.sh release
	for build in $$(packaging/platforms.sh build zip | cut -f1); do tests/packages/check_zip_package.sh $$build || exit 1; done
	tests/packages/check_npm_package.sh build/packages/quorvel-sqlite-ext-*.tgz
	tests/packages/check_npm_package_rejects.sh build/packages/quorvel-sqlite-ext-*.tgz
	@scripts/install-npm-hosts.sh
	tests/js_hosts/check_npm_load.sh build/packages/quorvel-sqlite-ext-*.tgz
	tests/packages/check_python_wheels.sh build/packages
	tests/packages/check_musl.sh build/packages
	tests/packages/check_ruby_gem.sh build/packages
	tests/packages/check_go_module.sh build/packages
	tests/packages/check_rust_crate.sh build/packages
	tests/packages/check_language_packages_rejects.sh build/packages
	/usr/bin/python3 tests/docs/run_snippets.py package docs/packages.md

# A release: every package of make package in dist/, with SHA256SUMS
# (docs/packages.md says how a user checks a download). test-reproducible
# checks dist/ and its snippets in docs/packages.md, then builds the
# packages a second time from a copy of the tree in another folder (the
# modules only, no test suites) and compares every file, byte for byte.
.PHONY: dist test-reproducible
dist: package
	packaging/dist.sh dist

test-reproducible: dist
	tests/packages/check_dist.sh dist
	/usr/bin/python3 tests/docs/run_snippets.py dist docs/packages.md
	tests/packages/check_reproducible.sh dist
