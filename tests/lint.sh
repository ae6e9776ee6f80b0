#!/bin/bash
# Static checks of the project's code: clang-format, clang-tidy, cppcheck.
# Usage: tests/lint.sh [BUILD] (a configured build folder; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

mapfile -t all < <(find cli typematic kbdservice text linux dos windows tests -name '*.cpp' -o -name '*.h' | sort)
# Of windows/, only the portable part builds natively (the rest needs windows.h).
# Unit tests live beside their code, as NAME_test.cpp.
mapfile -t program < <(find cli typematic text linux dos -name '*.cpp' ! -name '*_test.cpp' | sort; printf "%s\n" windows/apply.cpp windows/cmdline.cpp)
mapfile -t tests < <(find cli typematic kbdservice text linux dos -name '*_test.cpp'; find tests -name '*.cpp' ! -path 'tests/fuzz/*' ! -name reader.cpp | sort)

clang-format --dry-run --Werror "${all[@]}"

# clang doesn't take some of the DOS build's gcc flags; the rest it reads as is.
mkdir -p build-lint
sed -E 's/ -(mpreferred-stack-boundary=2|malign-data=abi|fcall-used-e(bx|si|di)|fno-code-hoisting|fno-if-conversion)//g' \
	"$build/compile_commands.json" >build-lint/compile_commands.json
# A few files a process, every core busy; xargs fails when any of them does.
jobs=$(nproc)
printf '%s\n' "${program[@]}" | xargs -P"$jobs" -n4 clang-tidy -p build-lint --quiet 2>/dev/null
printf '%s\n' "${tests[@]}" | xargs -P"$jobs" -n2 clang-tidy -p build-lint --quiet --warnings-as-errors='*' \
	--checks='-*,bugprone-*,clang-analyzer-*,performance-*,-bugprone-easily-swappable-parameters' 2>/dev/null

# x11.cpp returns its failures as "return x.fail(...)", always false by
# design, which cppcheck 2.17 reports as a known condition. 2.17 also notes
# where it limits its analysis of branches, and fails the run on that note.
cppcheck -j"$jobs" --std=c++17 --enable=warning,style,performance,portability --error-exitcode=1 \
	--inline-suppr --suppress=missingIncludeSystem --suppress=unusedStructMember --suppress=useStlAlgorithm \
	--suppress=knownConditionTrueFalse:linux/targets/x11/x11.cpp --suppress=normalCheckLevelMaxBranches \
	--library=googletest --library=windows --quiet -I . cli typematic kbdservice text linux dos windows tests

echo "lint: clean"
