#pragma once
// The bank dialects the MT940 reader tells apart on the first two lines of a
// file. These codes belong to the reader alone: the export's bank dialect
// codes (1 ING, 2 ABN AMRO, 3 Rabobank) are a different numbering.
#include <optional>
#include <string>
#include <vector>

#include "readers/ReaderFrame.h"

enum class MT940Dialect : int {
    Unknown = 0,
    AbnAmro = 1,
    Ing = 2,
    F01Cena = 3,
    Rabobank = 4,
    IngOldFormat = 5,
    Knab = 6,
    Mollie = 7,
    VanLanschot = 8,
    Asn = 9,
    Triodos = 10,
};

// Runs the detection tests in their fixed order; when several hold, the last
// one decides. Gives nullopt when a test needs a second line the file lacks.
std::optional<MT940Dialect> DetectMT940Dialect(const readers::Lines &lines);
