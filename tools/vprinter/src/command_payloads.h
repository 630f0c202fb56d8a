// The commands whose layout the command table cannot state in a few numbers: payloads
// whose length depends on their own bytes (bit images, bar codes, tab stops) and the
// functions inside the counts of GS ( k, GS ( L and GS 8 L. The table points at these.
#pragma once

#include "command_parser.h"
#include "command_table.h"

namespace vprinter::detail {

// Parse from the command's first byte; return kNeed until all of it is there.
Step ParseTabStops(Emitter& em, const Command& row);         // ESC D n1..nk NUL
Step ParseBitImage(Emitter& em, const Command& row);         // ESC * m nL nH d1..dk
Step ParseUserCharacters(Emitter& em, const Command& row);   // ESC & y c1 c2 ...
Step ParsePartialCut(Emitter& em, const Command& row);       // ESC i, ESC m
Step ParseBarcode(Emitter& em, const Command& row);          // GS k m ... NUL, GS k m n ...
Step ParseCut(Emitter& em, const Command& row);              // GS V m [n]
Step ParseRasterImage(Emitter& em, const Command& row);      // GS v 0 m xL xH yL yH d1..dk
Step ParseDownloadImage(Emitter& em, const Command& row);    // GS * x y d1..dk
Step ParseRealTimeRequest(Emitter& em, const Command& row);  // DLE ENQ n
Step ParseRealTimeCommand(Emitter& em, const Command& row);  // DLE DC4 fn ...

// The whole command is there; Counted::params points at the first byte after the count.
void SymbolFunctions(Emitter& em, const Command& row, const Counted& c);    // GS ( k: cn fn ...
void GraphicsFunctions(Emitter& em, const Command& row, const Counted& c);  // GS ( L, GS 8 L: m fn ...
void StoreRaster(Emitter& em, const Command& row, const Counted& c);        // m fn=112 a bx by c xL xH yL yH d1..dk
void PrintStoredImage(Emitter& em, const Command& row, const Counted& c);   // m fn=69 kc1 kc2 x y

}  // namespace vprinter::detail
