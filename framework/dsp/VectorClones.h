#pragma once

/**
    ZARNIK_VECTOR_CLONES marks a hot loop function for two compiled versions on x86-64: one for the
    baseline instruction set and one for the x86-64-v3 level (AVX2 and FMA, as on Intel from
    Haswell and AMD from Zen), chosen once at load time by the dynamic linker (an ifunc) from the
    processor's feature flags. The plug-in thus runs on any x86-64 machine and uses 8-wide vectors
    where they exist. ("arch=haswell" would not do: its clone is chosen by processor model, so
    never on AMD.) Elsewhere the macro is empty, and so it is in sanitizer builds, whose runtimes
    are not yet set up when the dynamic linker runs the ifunc resolvers.
*/
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && !defined(ZARNIK_NO_VECTOR_CLONES) &&     \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define ZARNIK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
#define ZARNIK_VECTOR_CLONES
#endif
