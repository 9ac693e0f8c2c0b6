/// @file
/// JSON documents of storage variables: reading and writing the definitions of a variable
/// container and values against one, as UTF-8 texts. Reading never throws (but std::bad_alloc),
/// reports every problem with its line, column and JSON pointer, and changes nothing when it
/// finds an error; writing is deterministic, and what it writes reads back field by field.
#ifndef KRSTVJSON_H_
#define KRSTVJSON_H_

#include "KRStvJsonExport.h"
#include "KRStvProperties.h"
#include "KRStvValue.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class KRStvStorageVariableContainer;
class KRStvValueContainer;
class KRStvKeyMapping;

namespace Stv {

/// How bad a problem of a document is. The numbers are fixed, so that callers may store them.
enum EJsonSeverity : std::int32_t {
    eJsonError = 0,    ///< the document is refused
    eJsonWarning = 1,  ///< valid, but will not do what it seems to
};

}  // namespace Stv

/// One problem found in a document: where (line, column, JSON pointer) and why.
struct KRSTVJSON_API KRStvJsonProblem {
    /// Line and column, both 1-based, the column in Unicode characters of the line (lines end at
    /// LF, CRLF or a lone CR; a byte order mark takes no column); 0 when the problem has no
    /// position (a file that cannot be read, CheckProperties); every problem of a document has one.
    ///@{
    std::int32_t m_lLine = 0;
    std::int32_t m_lColumn = 0;
    ///@}
    /// The JSON pointer (RFC 6901) of the offending value: "/variables/3/range".
    std::wstring m_strPointer;
    Stv::EJsonSeverity m_eSeverity = Stv::eJsonError;  ///< error or warning
    /// What is wrong: "the lower bound 125 is above the upper bound -40".
    std::wstring m_strMessage;

    /// "line 14, column 17, /variables/3/range: warning: the lower bound 125 is above the upper
    /// bound -40"; the position is left out when there is none, and the pointer when it is empty
    /// (the document as a whole: "line 1, column 1: the document is empty"); a warning's message
    /// is preceded by "warning: ".
    std::wstring ToString() const;
};

/// One entry of a values document resolved against a variable container: the variable's
/// handle, the optional key and the value as the variable's value type reads it.
struct KRStvJsonValue {
    std::int32_t m_hstv = -1;  ///< handle of the variable in the container
    std::int32_t m_lKey = -1;  ///< key of a key mapping entry; -1: no key
    KRStvValue m_value;        ///< the value, of the variable's value type
};

/// Readers of the two document kinds. An error is only what the library cannot hold or a reader
/// cannot read unambiguously; what it can hold but will not do what it seems to is a warning,
/// and is read as it stands. Static entry points without state of their own; reads
/// on several threads need what the containers and the factory's registry need (no container
/// used by two at once, registrations serialised with the reads). Every problem found goes to
/// *pProblems (appended; may be null), errors and warnings in document order; after a syntax
/// error nothing more is examined. A read that finds an error changes none of its targets.
class KRSTVJSON_API KRStvJsonReader {
public:
    /// Reads a definitions document and adds its variables to *pStvs in document order: system
    /// variables from the creator registered for their kind, the others through the factory with
    /// exactly the document's definition. True when there was no error (warnings allowed); on
    /// an error nothing is added. A null pStvs only checks the document.
    static bool ReadDefinitions(std::string_view document, KRStvStorageVariableContainer* pStvs,
                                std::vector<KRStvJsonProblem>* pProblems);

    /// Reads a values document against `stvs`: each entry names a variable of `stvs` (of several
    /// with one name, the one its "nameIndex" counts in handle order; without one, the lowest
    /// handle, with a warning) and gives a text that must read as the variable's value type
    /// (KRStvValueCheckerContainer::CheckText; one that the variable would refuse as input is
    /// read as it stands, with a warning); "key": -1 is the same as no key. On success
    /// the values are appended to *pValues in document order; on an error *pValues is left
    /// alone. A null pValues only checks the document.
    static bool ReadValues(std::string_view document, const KRStvStorageVariableContainer& stvs,
                           std::vector<KRStvJsonValue>* pValues,
                           std::vector<KRStvJsonProblem>* pProblems);

    /// As above, but the values go into *pValues under newly issued handles, in document order,
    /// and each gets a key mapping entry (variable's handle, key or -1 without one, value's
    /// handle) in *pMapping. An entry whose pair is in *pMapping already, or earlier in the
    /// document, is an error. On an error neither target changes. Both must not be null. Into
    /// fresh, scratch containers it checks a document exactly as reading it for use would.
    static bool ReadValues(std::string_view document, const KRStvStorageVariableContainer& stvs,
                           KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                           std::vector<KRStvJsonProblem>* pProblems);

    /// The file forms of the three readers: the file is read whole (a file that cannot be read
    /// is one error without position), then read as the text forms do.
    ///@{
    static bool ReadDefinitionsFile(const std::filesystem::path& path,
                                    KRStvStorageVariableContainer* pStvs,
                                    std::vector<KRStvJsonProblem>* pProblems);
    static bool ReadValuesFile(const std::filesystem::path& path,
                               const KRStvStorageVariableContainer& stvs,
                               std::vector<KRStvJsonValue>* pValues,
                               std::vector<KRStvJsonProblem>* pProblems);
    static bool ReadValuesFile(const std::filesystem::path& path,
                               const KRStvStorageVariableContainer& stvs,
                               KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                               std::vector<KRStvJsonProblem>* pProblems);
    ///@}

    /// The errors of meaning and the warnings of one definition, as the reader finds them in a
    /// user, stream or physical stream variable: pointers relative to the variable ("/range"),
    /// no positions. No errors: a definition holds nothing a document cannot say. Warnings, for
    /// what the library holds but will not do what it seems to: scope 0, a value type without a
    /// name, the value type or predefinition type "invalid", an inverted range or a NaN bound, a
    /// precision outside -1 to 99 (what the number formatter takes), NaN among the numbers of a
    /// double's list (it equals no number), predefined strings, numbers or a range that neither the
    /// value type's checker nor its formatter reads, a list of doubles without labels,
    /// predefinition type "range" without a range, a boolean without exactly two labels, a mask on
    /// a value type without masks, a time or duration mask that the formatter refuses (it writes
    /// such a mask as it stands).
    static std::vector<KRStvJsonProblem> CheckProperties(const Stv::Properties& properties);
};

/// Writers of the two document kinds: 2-space indentation, one field per line, every field, the
/// same bytes for the same input, a final newline. Static entry points, no state.
class KRSTVJSON_API KRStvJsonWriter {
public:
    /// The definitions document of every variable of `stvs`, in handle order.
    static std::string WriteDefinitions(const KRStvStorageVariableContainer& stvs);

    /// The values document of `values`, in their order; the variable of each entry is named by
    /// its handle in `stvs` (by its name, and where several variables share it, by "nameIndex",
    /// its place among them in handle order), and the value is written as the canonical text of
    /// the variable's value type. An entry whose handle is not in `stvs` is left out.
    static std::string WriteValues(const KRStvStorageVariableContainer& stvs,
                                   const std::vector<KRStvJsonValue>& values);

    /// The values document of one entry per key mapping entry whose variable is in `stvs`, in
    /// value-handle order (then by variable handle and key); key -1 is written as no key, and a
    /// value handle absent from `values` as the empty value.
    static std::string WriteValues(const KRStvStorageVariableContainer& stvs,
                                   const KRStvValueContainer& values,
                                   const KRStvKeyMapping& mapping);

    /// Writes the document to a file, replacing it atomically: the document goes to a new
    /// temporary file in the same folder, is synced, and is renamed over the file, so that a
    /// reader or a crash meets the old document or the new one, whole, never a mix. A replaced
    /// file keeps its permission bits (and its owner where the writer may set it); a new one
    /// gets 0666 under the umask. A symbolic link is followed: the file it names is replaced and
    /// the link stays. False on any failure (a missing or read-only folder, a target that is a
    /// folder, a device or a file the writer may not write, a full disk, the file size limit);
    /// the old file is then untouched and the temporary file removed. On POSIX the folder is
    /// synced after the rename; if that alone fails the result is false with the new document
    /// already in place. The replacement is a new file, so other hard links keep the old one.
    static bool WriteFile(const std::filesystem::path& path, std::string_view document);

    /// The `$id` of the definitions schema, which the writer puts in `$schema`:
    /// "urn:krstv:schema:definitions:1".
    static const char* GetDefinitionsSchemaId() noexcept;
    /// The `$id` of the values schema: "urn:krstv:schema:values:1".
    static const char* GetValuesSchemaId() noexcept;
    /// The document format version that the writer writes and the reader reads: 1.
    static std::int32_t GetFormatVersion() noexcept;
};

#endif  // KRSTVJSON_H_
