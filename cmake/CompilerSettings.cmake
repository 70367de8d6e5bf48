# Flags shared by every target.
#
# -ffp-contract=off: the DSP code fixes its evaluation order; GCC's default
# would fuse a*b+c into an FMA wherever the target has one and change results.
# No -ffast-math / -Ofast / -ffinite-math-only anywhere: they let the compiler
# fold std::isfinite/std::isnan to constants and silently remove every guard.
# Baseline x86-64 (no -march), so one binary gives the same bits everywhere.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow
  -ffp-contract=off
  -fno-fast-math
)
# Everything may end up inside the plug-in module, which must export only its
# three entry points: hidden by default, in every target.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(CORVALE_WERROR)
  add_compile_options(-Werror)
endif()

if(CORVALE_SANITIZE)
  add_compile_options(-fsanitize=${CORVALE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CORVALE_SANITIZE})
endif()

# Flags the header-alone checks of the library and the engine add on top.
set(TARNWICK_STRICT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -ffp-contract=off)
