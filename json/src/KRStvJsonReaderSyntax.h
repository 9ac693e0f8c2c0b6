// Internals of the JSON reader, its syntax: the parse of a document into the nodes of each
// element of its array (the top-level object checked as it streams by), the problems with their
// positions, and the typed reading of nodes at their JSON pointers. Not exported.
#ifndef KRSTVJSON_READER_SYNTAX_H_
#define KRSTVJSON_READER_SYNTAX_H_

#include "KRStvJson.h"
#include "KRStvJsonText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Stv::detail {

// Containers nest at most this deep; a document of variables or values needs four levels.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

// A problem before its line and column are known: at a byte offset of the document.
struct Problem {
    std::size_t m_offset;
    std::wstring m_strPointer;
    Stv::EJsonSeverity m_eSeverity;
    std::wstring m_strMessage;
};

enum class ENode : std::uint8_t { eNull, eFalse, eTrue, eNumber, eString, eObject, eArray, eKey };

// One value (or key) of the element being read. Texts stay in the parse buffer: a string's
// decoded content starts one byte after its offset, a number's text at its offset.
struct Node {
    std::size_t m_offset;   // the value's first byte in the document (a string's quote)
    std::uint32_t m_count;  // bytes of a string or number; members or elements of a container
    std::uint32_t m_end;    // index one past the node's subtree
    ENode m_type;
};

const wchar_t* TypeName(ENode type) noexcept;

inline std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// A JSON pointer's reference token: `~` as `~0`, `/` as `~1`.
std::wstring PointerToken(const std::wstring& name);

// The edit distance of two short ASCII words, case ignored, or more than `limit`.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit);

// " (did you mean "valueType"?)" for the known name that `word` most likely misspells: the same
// but for case, or one or two edits away (one for short names); empty when none is close.
template <class Names, class NameOf>
std::wstring DidYouMean(std::string_view word, const Names& names, const NameOf& nameOf) {
    std::string_view best;
    std::size_t bestDistance = 3;
    for (const auto& entry : names) {
        const std::string_view name = nameOf(entry);
        const std::size_t limit = name.size() <= 4 ? 1 : 2;
        const std::size_t d = EditDistance(word, name, limit);
        if (d <= limit && d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return best.empty() ? std::wstring() : L" (did you mean \"" + WidenUtf8(best) + L"\"?)";
}

bool HasByteOrderMark(std::string_view document) noexcept;

// The problems of one read, and what the elements of a document share.
class ReadContext {
public:
    ReadContext(std::string_view document, std::vector<KRStvJsonProblem>* pProblems)
        : m_document(document), m_pProblems(pProblems) {}

    void Add(std::size_t offset, std::wstring pointer, Stv::EJsonSeverity severity,
             std::wstring message) {
        if (severity == Stv::eJsonError) {
            m_bError = true;
        }
        if (m_pProblems != nullptr) {
            m_problems.push_back({offset, std::move(pointer), severity, std::move(message)});
        }
    }
    void Error(std::size_t offset, std::wstring pointer, std::wstring message) {
        Add(offset, std::move(pointer), Stv::eJsonError, std::move(message));
    }
    bool HasError() const noexcept { return m_bError; }

    // Hands the problems over in document order, with their lines and columns: one sweep over
    // the document, so that many problems on one long line cost no more than one.
    void Finish() {
        if (m_pProblems == nullptr) {
            return;
        }
        std::stable_sort(
            m_problems.begin(), m_problems.end(),
            [](const Problem& a, const Problem& b) { return a.m_offset < b.m_offset; });
        // A byte order mark takes no column; CR, LF and CRLF each end a line.
        std::size_t at = HasByteOrderMark(m_document) ? 3 : 0;
        std::int32_t line = 1;
        std::int32_t column = 1;
        bool afterCr = false;
        m_pProblems->reserve(m_pProblems->size() + m_problems.size());
        for (Problem& problem : m_problems) {
            KRStvJsonProblem out;
            if (problem.m_offset != kNoOffset) {
                const std::size_t target = std::min(problem.m_offset, m_document.size());
                for (; at < target; ++at) {
                    const auto c = static_cast<unsigned char>(m_document[at]);
                    if (c == '\r' || (c == '\n' && !afterCr)) {
                        ++line;
                        column = 1;
                    } else if ((c & 0xC0) != 0x80 && c != '\n') {
                        ++column;
                    }
                    afterCr = c == '\r';
                }
                out.m_lLine = line;
                out.m_lColumn = column;
            }
            out.m_strPointer = std::move(problem.m_strPointer);
            out.m_eSeverity = problem.m_eSeverity;
            out.m_strMessage = std::move(problem.m_strMessage);
            m_pProblems->push_back(std::move(out));
        }
    }

private:
    std::string_view m_document;
    std::vector<KRStvJsonProblem>* m_pProblems;
    std::vector<Problem> m_problems;
    bool m_bError = false;
};

// Reads one element of the document's array (a variable or a value) from its nodes.
class ElementReader {
public:
    virtual ~ElementReader() = default;
    virtual void Read(const Node* nodes, std::int32_t index) = 0;
};
// A number of the document that the parser would refuse as beyond a double (1e309, 0e400),
// hidden from it as "0" and blanks so that the read goes on; its handler puts the text back
// for the reader to judge at its own pointer.
struct HiddenNumber {
    std::size_t m_offset;
    std::uint32_t m_length;
};

// Parses `document` with `reader` taking its elements; false after a syntax error. The
// document is parsed in a copy, in place, its lone surrogate escapes rewritten and its numbers
// beyond a double hidden first.
class DocumentParser {
public:
    DocumentParser(std::string_view document, ReadContext* context)
        : m_document(document), m_context(context) {}

    const std::vector<NulEscape>& GetEscapes() const noexcept { return m_escapes; }
    const char* GetBuffer() const noexcept { return m_buffer.data(); }

    // Made before the parse, so that element readers can reach the buffer; with
    // `bHideHugeNumbers`, the numbers that the parser refuses as beyond a double are hidden.
    void Prepare(bool bHideHugeNumbers);
    bool Parse(std::string_view format, std::string_view arrayName, ElementReader* reader);
    // After a parse that met a number beyond a double without hiding them: the read starts
    // again, with a fresh context and element reader, and hides them. Most documents have none,
    // and their read does not pay for looking.
    bool MustHideHugeNumbers() const noexcept { return m_bRetry; }

private:
    std::string_view m_document;
    ReadContext* m_context;
    std::vector<char> m_buffer;
    std::vector<NulEscape> m_escapes;
    std::vector<HiddenNumber> m_hidden;
    bool m_bHidden = false;
    bool m_bRetry = false;
};

// The JSON pointer of a value of an element, spelled out only for a problem: the element of
// the document's array, a field of it, a field of that or an entry of its array.
struct Pointer {
    Pointer(std::string_view array, std::int32_t index) : m_array(array), m_lIndex(index) {}

    Pointer Field(std::string_view field) const {
        Pointer pointer = *this;
        (m_field.empty() ? pointer.m_field : pointer.m_sub) = field;
        return pointer;
    }
    Pointer Entry(std::int32_t entry) const {
        Pointer pointer = *this;
        pointer.m_lEntry = entry;
        return pointer;
    }

    std::wstring Text() const {
        std::wstring text = L"/" + WidenUtf8(m_array) + L"/" + std::to_wstring(m_lIndex);
        for (const std::string_view part : {m_field, m_sub}) {
            if (!part.empty()) {
                text += L"/" + WidenUtf8(part);
            }
        }
        if (m_lEntry >= 0) {
            text += L"/" + std::to_wstring(m_lEntry);
        }
        return text;
    }

    std::string_view m_array;
    std::int32_t m_lIndex;
    std::string_view m_field;
    std::string_view m_sub;
    std::int32_t m_lEntry = -1;
};

// The typed reading of the nodes of one element, each problem at its node with its pointer.
class NodeReader {
public:
    NodeReader(const char* buffer, std::string_view document, const std::vector<NulEscape>& escapes,
               ReadContext* context)
        : m_buffer(buffer), m_document(document), m_escapes(escapes), m_context(context) {}

    std::wstring Text(const Node& node) const {
        return DecodeUtf8(std::string_view(m_buffer + node.m_offset + 1, node.m_count),
                          node.m_offset, m_escapes);
    }
    std::string_view Raw(const Node& node) const {
        // Numbers from the document: the buffer may hide them.
        return node.m_type == ENode::eNumber
                   ? m_document.substr(node.m_offset, node.m_count)
                   : std::string_view(m_buffer + node.m_offset + 1, node.m_count);
    }

    void Error(const Node& node, const Pointer& pointer, std::wstring message) {
        m_context->Error(node.m_offset, pointer.Text(), std::move(message));
    }
    void Warning(const Node& node, const Pointer& pointer, std::wstring message) {
        m_context->Add(node.m_offset, pointer.Text(), Stv::eJsonWarning, std::move(message));
    }
    bool Expect(const Node& node, const Pointer& pointer, ENode type, const wchar_t* name) {
        const bool same =
            node.m_type == type || (type == ENode::eTrue && node.m_type == ENode::eFalse);
        if (!same) {
            Error(node, pointer,
                  std::wstring(L"expected ") + name + L", found " + TypeName(node.m_type));
        }
        return same;
    }

    bool String(const Node& node, const Pointer& pointer, std::wstring* out) {
        if (!Expect(node, pointer, ENode::eString, L"a string")) {
            return false;
        }
        *out = Text(node);
        return true;
    }
    bool Bool(const Node& node, const Pointer& pointer, bool* out) {
        if (!Expect(node, pointer, ENode::eTrue, L"a boolean")) {
            return false;
        }
        *out = node.m_type == ENode::eTrue;
        return true;
    }
    bool Int32(const Node& node, const Pointer& pointer, std::int32_t* out) {
        if (!Expect(node, pointer, ENode::eNumber, L"an integer")) {
            return false;
        }
        const std::string_view text = Raw(node);
        const ENumberRead read = ParseJsonInt32(text, out);
        if (read == ENumberRead::eRead) {
            return true;
        }
        Error(node, pointer,
              L"the number " + WidenUtf8(text) +
                  (read == ENumberRead::eNotInteger ? L" is not an integer"
                                                    : L" is beyond a 32-bit integer"));
        return false;
    }
    bool Double(const Node& node, const Pointer& pointer, double* out) {
        if (node.m_type == ENode::eString) {
            const std::string_view text = Raw(node);
            if (text == "NaN") {
                *out = std::numeric_limits<double>::quiet_NaN();
            } else if (text == "Infinity") {
                *out = std::numeric_limits<double>::infinity();
            } else if (text == "-Infinity") {
                *out = -std::numeric_limits<double>::infinity();
            } else {
                Error(node, pointer,
                      L"expected a number, found the string " + Quoted(Text(node)) +
                          L" (only \"NaN\", \"Infinity\" and \"-Infinity\" stand for numbers)");
                return false;
            }
            return true;
        }
        if (!Expect(node, pointer, ENode::eNumber, L"a number")) {
            return false;
        }
        const std::string_view text = Raw(node);
        const ENumberRead read = ParseJsonDouble(text, out);
        if (read != ENumberRead::eRead) {
            Error(node, pointer,
                  L"the number " + WidenUtf8(text) +
                      (read == ENumberRead::eTooSmall
                           ? L" is too small for a double: it is not zero, but would read as 0"
                           : L" is beyond a double's range"));
            return false;
        }
        return true;
    }
    // A name of `names`, or with `bNumbers` also an int32 for a number without a name.
    bool Enum(const Node& node, const Pointer& pointer, const JsonNames& names, bool bNumbers,
              const wchar_t* what, std::int32_t* out) {
        if (bNumbers && node.m_type == ENode::eNumber) {
            return Int32(node, pointer, out);
        }
        if (!Expect(node, pointer, ENode::eString,
                    bNumbers ? L"a name or an integer" : L"a name")) {
            return false;
        }
        if (const auto number = NumberOf(names, Raw(node))) {
            *out = *number;
            return true;
        }
        std::wstring known;
        for (const JsonName& name : names) {
            known += (known.empty() ? L"" : L", ") + Quoted(WidenUtf8(name.m_name));
        }
        Error(node, pointer,
              std::wstring(what) + L" " + Quoted(Text(node)) + L" is not known" +
                  DidYouMean(Raw(node), names,
                             [](const JsonName& n) -> std::string_view { return n.m_name; }) +
                  L"; known are " + known);
        return false;
    }

    // The members of the object `nodes[0]`, each key matched against `fields`: found[i] becomes
    // the index of the value of fields[i] (0: absent). Unknown and duplicate keys are errors at
    // the key; false when the node is no object.
    template <std::size_t N>
    bool Members(const Node* nodes, std::uint32_t object, const Pointer& pointer,
                 const std::string_view (&fields)[N], std::uint32_t (&found)[N]) {
        std::fill(std::begin(found), std::end(found), 0U);
        if (!Expect(nodes[object], pointer, ENode::eObject, L"an object")) {
            return false;
        }
        for (std::uint32_t i = object + 1; i < nodes[object].m_end; i = nodes[i + 1].m_end) {
            const std::string_view key = Raw(nodes[i]);
            const auto* field = std::find(std::begin(fields), std::end(fields), key);
            if (field == std::end(fields)) {
                const std::wstring name = Text(nodes[i]);
                m_context->Error(nodes[i].m_offset, pointer.Text() + L"/" + PointerToken(name),
                                 L"unknown field " + Quoted(name) +
                                     DidYouMean(key, fields, [](std::string_view f) { return f; }));
                continue;
            }
            std::uint32_t& slot = found[field - std::begin(fields)];
            if (slot != 0) {
                const std::wstring name = Text(nodes[i]);
                m_context->Error(nodes[i].m_offset, pointer.Text() + L"/" + PointerToken(name),
                                 L"duplicate field " + Quoted(name));
                continue;
            }
            slot = i + 1;
        }
        return true;
    }

    void Missing(const Node& object, const Pointer& pointer, std::string_view field) {
        Error(object, pointer, L"missing field " + Quoted(WidenUtf8(field)));
    }

private:
    const char* m_buffer;
    std::string_view m_document;
    const std::vector<NulEscape>& m_escapes;
    ReadContext* m_context;
};

// The read of a document of `format` whose elements are in `arrayName`: the element reader that
// `makeReader(NodeReader*, ReadContext*)` makes takes them, and `commit(reader)` keeps what it
// read when there was no error (true then). A document with a number beyond a double is read a
// second time, with a fresh context and reader, such numbers hidden from the parser.
template <typename MakeReader, typename Commit>
bool ReadDocument(std::string_view document, std::string_view format, std::string_view arrayName,
                  std::vector<KRStvJsonProblem>* pProblems, MakeReader makeReader, Commit commit) {
    for (const bool hide : {false, true}) {
        ReadContext context(document, pProblems);
        DocumentParser parser(document, &context);
        parser.Prepare(hide);
        NodeReader nodes(parser.GetBuffer(), document, parser.GetEscapes(), &context);
        auto reader = makeReader(&nodes, &context);
        parser.Parse(format, arrayName, &reader);
        if (parser.MustHideHugeNumbers()) {
            continue;
        }
        context.Finish();
        if (context.HasError()) {
            return false;
        }
        commit(reader);
        return true;
    }
    return false;  // the second read hides them
}

}  // namespace Stv::detail

#endif  // KRSTVJSON_READER_SYNTAX_H_
