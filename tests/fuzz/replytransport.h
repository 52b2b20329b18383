// A stand-in for the unit on the far side of the two vendor requests, for
// the reply fuzzer: every IN request is answered with the next reply of a
// script, and OUT requests are taken. When the script is used up the
// transfers fail and the control layer's stop request is raised, so every
// wait loop ends at its next step instead of polling a silent unit.
#pragma once

#include <cstddef>
#include <cstdint>

// At most 32 IN requests are answered per script.
// Script layout: a length byte, then that many reply bytes (cut to the
// request's length and to what is left); length 0xFF makes that IN transfer
// fail instead.
void replytransport_load(const uint8_t *script, size_t size);
