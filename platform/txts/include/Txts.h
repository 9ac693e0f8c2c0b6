/// @file
/// Text-resource library: wide texts stored under numeric identifiers. All operations are
/// safe to call from several threads at once.
#ifndef TXTS_H_
#define TXTS_H_

#include "TxtsExport.h"

#include <string>

/// The text-resource library: wide texts under numeric identifiers.
namespace Txts {

/// The text stored under `id`; the empty text when none is.
KRTXTS_API std::wstring GetString(unsigned id);

/// Stores `text` under `id`, replacing what was there.
KRTXTS_API void SetString(unsigned id, std::wstring text);

/// Removes the text under `id`; false when there was none.
KRTXTS_API bool RemoveString(unsigned id);

}  // namespace Txts

#endif  // TXTS_H_
