#include "KRStvJson.h"
#include "KRStvJsonText.h"
#include "KRStvKeyMapping.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValueChecker.h"
#include "KRStvValueContainer.h"
#include "KRStvValueFormatter.h"
#include "KRStvVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace {

using Stv::detail::EField;

// Containers nest at most this deep; a document of variables or values needs four levels.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseInsituFlag;

bool HasByteOrderMark(std::string_view document) noexcept {
    return document.substr(0, 3) == "\xEF\xBB\xBF";
}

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

const wchar_t* TypeName(ENode type) noexcept {
    switch (type) {
        case ENode::eNull:
            return L"null";
        case ENode::eFalse:
        case ENode::eTrue:
            return L"a boolean";
        case ENode::eNumber:
            return L"a number";
        case ENode::eString:
        case ENode::eKey:
            return L"a string";
        case ENode::eObject:
            return L"an object";
        case ENode::eArray:
            return L"an array";
    }
    return L"";
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// A JSON pointer's reference token: `~` as `~0`, `/` as `~1`.
std::wstring PointerToken(const std::wstring& name) {
    std::wstring token;
    token.reserve(name.size());
    for (const wchar_t c : name) {
        if (c == L'~') {
            token += L"~0";
        } else if (c == L'/') {
            token += L"~1";
        } else {
            token += c;
        }
    }
    return token;
}

// The edit distance of two short ASCII words, case ignored, or more than `limit`.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit || b.size() > 64) {
        return limit + 1;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    std::size_t row[65];
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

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
    return best.empty() ? std::wstring()
                        : L" (did you mean \"" + Stv::detail::WidenUtf8(best) + L"\"?)";
}

std::wstring ValueTypeName(std::int32_t type) {
    return Stv::detail::WidenUtf8(Stv::detail::NameOf(Stv::detail::kValueTypeNames, type));
}

const char* SyntaxMessage(rapidjson::ParseErrorCode code) noexcept {
    switch (code) {
        case rapidjson::kParseErrorDocumentEmpty:
            return "the document is empty";
        case rapidjson::kParseErrorDocumentRootNotSingular:
            return "the document goes on after its object";
        case rapidjson::kParseErrorObjectMissName:
            return "a field name in quotes is expected";
        case rapidjson::kParseErrorObjectMissColon:
            return "a ':' is expected after the field name";
        case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
            return "a ',' or '}' is expected";
        case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
            return "a ',' or ']' is expected";
        case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
            return "a \\u escape needs four hexadecimal digits";
        case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
            return "an invalid surrogate escape";
        case rapidjson::kParseErrorStringEscapeInvalid:
            return "an unknown escape in a string";
        case rapidjson::kParseErrorStringMissQuotationMark:
            return "the string has no closing quote";
        case rapidjson::kParseErrorStringInvalidEncoding:
            return "invalid UTF-8";
        case rapidjson::kParseErrorNumberMissFraction:
            return "digits are expected after the decimal point";
        case rapidjson::kParseErrorNumberMissExponent:
            return "digits are expected in the exponent";
        case rapidjson::kParseErrorNumberTooBig:
            return "a number beyond a double's range";
        default:
            return "not a JSON value";
    }
}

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

// Hides every number with an exponent of three digits or more, or of 300 digits or more: more
// than the parser refuses, and harmless for a number it would take. A byte that cannot be part
// of a number ends the scan of one; strings are skipped whole.
void HideHugeNumbers(char* text, std::size_t size, std::vector<HiddenNumber>* pHidden) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < size;) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
            ++i;
            continue;
        }
        if (c != '-' && !digit(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        i += c == '-' ? 1 : 0;
        const std::size_t intStart = i;
        while (i < size && digit(text[i])) {
            ++i;
        }
        bool valid = i > intStart && (text[intStart] != '0' || i == intStart + 1);
        const std::size_t intDigits = i - intStart;
        if (valid && i < size && text[i] == '.') {
            const std::size_t from = ++i;
            while (i < size && digit(text[i])) {
                ++i;
            }
            valid = i > from;
        }
        std::size_t expDigits = 0;
        if (valid && i < size && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < size && (text[i] == '+' || text[i] == '-')) {
                ++i;
            }
            const std::size_t from = i;
            while (i < size && digit(text[i])) {
                ++i;
            }
            expDigits = i - from;
            valid = expDigits > 0;
        }
        if (valid && (expDigits >= 3 || intDigits >= 300)) {
            pHidden->push_back({start, static_cast<std::uint32_t>(i - start)});
            text[start] = '0';
            std::fill(text + start + 1, text + i, ' ');
        }
    }
}

// The SAX handler: checks the document's top-level object as it streams by, collects the nodes
// of each element of its array and hands the element over when it is complete. Values that the
// document may not hold are reported and not kept.
class DocumentHandler {
public:
    DocumentHandler(char* buffer, std::string_view document,
                    const std::vector<Stv::detail::NulEscape>& escapes,
                    const std::vector<HiddenNumber>& hidden, rapidjson::InsituStringStream* stream,
                    std::string_view format, std::string_view arrayName, ReadContext* context,
                    ElementReader* reader)
        : m_buffer(buffer),
          m_document(document),
          m_escapes(escapes),
          m_hidden(hidden),
          m_stream(stream),
          m_format(format),
          m_arrayName(arrayName),
          m_context(context),
          m_reader(reader) {
        m_nodes.reserve(256);
    }

    bool Null() { return Leaf(ENode::eNull, Tell() - 4, 0); }
    bool Bool(bool b) { return Leaf(b ? ENode::eTrue : ENode::eFalse, Tell() - (b ? 4 : 5), 0); }
    // Numbers come as their text (RawNumber) only; the typed events never do.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
        const auto offset = static_cast<std::size_t>(str - m_buffer);
        if (m_lHidden < m_hidden.size() && m_hidden[m_lHidden].m_offset == offset) {
            // Its own text, which the document still holds, is read in place of the "0".
            length = m_hidden[m_lHidden++].m_length;
        }
        return Leaf(ENode::eNumber, offset, length);
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        return Leaf(ENode::eString, static_cast<std::size_t>(str - m_buffer) - 1, length);
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        const auto offset = static_cast<std::size_t>(str - m_buffer) - 1;
        Frame& frame = m_stack.back();
        frame.m_keyOffset = offset;
        frame.m_keyLength = length;
        if (m_stack.size() == 1) {
            TopKey(offset, std::string_view(str, length));
        } else if (frame.m_bKeep) {
            m_nodes.push_back(
                {offset, length, static_cast<std::uint32_t>(m_nodes.size() + 1), ENode::eKey});
        }
        return true;
    }
    bool StartObject() { return Open(ENode::eObject); }
    bool EndObject(rapidjson::SizeType count) { return Close(count); }
    bool StartArray() { return Open(ENode::eArray); }
    bool EndArray(rapidjson::SizeType count) { return Close(count); }

    // The missing fields of the top-level object, once the document has been parsed.
    void Finish() {
        if (!m_bTopObject) {
            return;
        }
        if (!m_bSeenFormat) {
            m_context->Error(m_topOffset, L"", L"missing field \"format\"");
        }
        if (!m_bSeenVersion) {
            m_context->Error(m_topOffset, L"", L"missing field \"version\"");
        }
        if (!m_bSeenArray) {
            m_context->Error(m_topOffset, L"", L"missing field " + Quoted(Widen(m_arrayName)));
        }
    }

    // Set when the handler stopped the parse; the problem is recorded already.
    bool Stopped() const noexcept { return m_bStopped; }

private:
    enum class ETop : std::uint8_t { eSkip, eSchema, eFormat, eVersion, eArray };

    struct Frame {
        bool m_bKeep;      // the container's nodes are kept (it lies in an element)
        bool m_bElements;  // the container is the document's array of elements
        bool m_bObject;
        std::uint32_t m_lNode;
        std::int32_t m_lElements;
        std::uint32_t m_lItems = 0;   // values so far, for a pointer into it
        std::size_t m_keyOffset = 0;  // its latest key, for a pointer into it
        std::uint32_t m_keyLength = 0;
    };

    // The JSON pointer of the value that arrives next: each container's latest value, the
    // innermost's next one.
    std::wstring StackPointer() const {
        std::wstring pointer;
        for (std::size_t i = 0; i < m_stack.size(); ++i) {
            const Frame& frame = m_stack[i];
            const bool last = i + 1 == m_stack.size();
            pointer += L"/";
            pointer += frame.m_bObject ? PointerToken(Decode(frame.m_keyOffset, frame.m_keyLength))
                                       : std::to_wstring(frame.m_lItems - (last ? 0 : 1));
        }
        return pointer;
    }

    static std::wstring Widen(std::string_view text) { return Stv::detail::WidenUtf8(text); }

    std::size_t Tell() const { return m_stream->Tell(); }

    std::wstring Decode(std::size_t offset, std::uint32_t length) const {
        return Stv::detail::DecodeUtf8(std::string_view(m_buffer + offset + 1, length), offset,
                                       m_escapes);
    }

    void TopKey(std::size_t offset, std::string_view key) {
        bool* seen = nullptr;
        ETop top = ETop::eSkip;
        if (key == "$schema") {
            seen = &m_bSeenSchema;
            top = ETop::eSchema;
        } else if (key == "format") {
            seen = &m_bSeenFormat;
            top = ETop::eFormat;
        } else if (key == "version") {
            seen = &m_bSeenVersion;
            top = ETop::eVersion;
        } else if (key == m_arrayName) {
            seen = &m_bSeenArray;
            top = ETop::eArray;
        }
        const std::wstring name = Decode(offset, static_cast<std::uint32_t>(key.size()));
        m_topPointer = L"/" + PointerToken(name);
        if (seen == nullptr) {
            const std::string_view known[] = {"$schema", "format", "version", m_arrayName};
            m_context->Error(offset, m_topPointer,
                             L"unknown field " + Quoted(name) +
                                 DidYouMean(key, known, [](std::string_view f) { return f; }));
        } else if (*seen) {
            m_context->Error(offset, m_topPointer, L"duplicate field " + Quoted(name));
            top = ETop::eSkip;
        }
        if (seen != nullptr) {
            *seen = true;
        }
        m_top = top;
    }

    // A value of the top-level object, checked as it arrives; true when an array of elements
    // starts with it.
    bool TopValue(ENode type, std::size_t offset, std::uint32_t count) {
        const auto expect = [&](ENode wanted, const wchar_t* name) {
            if (type == wanted) {
                return true;
            }
            m_context->Error(offset, m_topPointer,
                             std::wstring(L"expected ") + name + L", found " + TypeName(type));
            return false;
        };
        switch (m_top) {
            case ETop::eSkip:
                return false;
            case ETop::eSchema:
                expect(ENode::eString, L"a string");
                return false;
            case ETop::eFormat:
                if (expect(ENode::eString, L"a string")) {
                    const std::string_view format(m_buffer + offset + 1, count);
                    if (format != m_format) {
                        const std::wstring wanted = Quoted(Widen(m_format));
                        m_context->Error(offset, m_topPointer,
                                         format == Stv::detail::kFormatDefinitions ||
                                                 format == Stv::detail::kFormatValues
                                             ? L"a document of format " + Quoted(Widen(format)) +
                                                   L" where " + wanted + L" is expected"
                                             : L"the format " + Quoted(Decode(offset, count)) +
                                                   L" is not known; expected " + wanted);
                    }
                }
                return false;
            case ETop::eVersion:
                if (expect(ENode::eNumber, L"an integer")) {
                    std::int32_t version = 0;
                    // Numbers are read from the document: the buffer may hide them.
                    const std::string_view text = m_document.substr(offset, count);
                    if (Stv::detail::ParseJsonInt32(text, &version) !=
                            Stv::detail::ENumberRead::eRead ||
                        version != Stv::detail::kFormatVersion) {
                        m_context->Error(offset, m_topPointer,
                                         L"version " + Widen(text) +
                                             L" is not known; this reader reads version 1");
                    }
                }
                return false;
            case ETop::eArray:
                return expect(ENode::eArray, L"an array");
        }
        return false;
    }

    bool Leaf(ENode type, std::size_t offset, std::uint32_t count) {
        if (m_stack.empty()) {
            TopLevel(type, offset);
            return true;
        }
        Frame& frame = m_stack.back();
        ++frame.m_lItems;
        if (m_stack.size() == 1) {
            TopValue(type, offset, count);
        } else if (frame.m_bElements) {
            m_nodes.push_back({offset, count, 1, type});
            Element(frame);
        } else if (frame.m_bKeep) {
            m_nodes.push_back(
                {offset, count, static_cast<std::uint32_t>(m_nodes.size() + 1), type});
        }
        return true;
    }

    void TopLevel(ENode type, std::size_t offset) {
        if (type != ENode::eObject) {
            m_context->Error(
                offset, L"",
                std::wstring(L"the document is ") + TypeName(type) + L", not an object");
        }
    }

    bool Open(ENode type) {
        const std::size_t offset = Tell();
        if (m_stack.size() >= kMaxDepth) {
            m_context->Error(
                offset, StackPointer(),
                L"the document nests deeper than " + std::to_wstring(kMaxDepth) + L" levels");
            m_bStopped = true;
            return false;
        }
        Frame frame{false, false, type == ENode::eObject, 0, 0};
        if (!m_stack.empty()) {
            ++m_stack.back().m_lItems;
        }
        if (m_stack.empty()) {
            TopLevel(type, offset);
            m_bTopObject = type == ENode::eObject;
            m_topOffset = offset;
        } else if (m_stack.size() == 1) {
            frame.m_bElements = m_bTopObject && TopValue(type, offset, 0);
        } else {
            const Frame& parent = m_stack.back();
            frame.m_bKeep = parent.m_bKeep || parent.m_bElements;
        }
        if (frame.m_bKeep) {
            frame.m_lNode = static_cast<std::uint32_t>(m_nodes.size());
            m_nodes.push_back({offset, 0, 0, type});
        }
        m_stack.push_back(frame);
        return true;
    }

    bool Close(rapidjson::SizeType count) {
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (frame.m_bKeep) {
            Node& node = m_nodes[frame.m_lNode];
            node.m_count = count;
            node.m_end = static_cast<std::uint32_t>(m_nodes.size());
            if (m_stack.back().m_bElements) {
                Element(m_stack.back());
            }
        }
        return true;
    }

    void Element(Frame& elements) {
        m_reader->Read(m_nodes.data(), elements.m_lElements++);
        m_nodes.clear();
    }

    char* m_buffer;
    std::string_view m_document;
    const std::vector<Stv::detail::NulEscape>& m_escapes;
    const std::vector<HiddenNumber>& m_hidden;
    std::size_t m_lHidden = 0;
    rapidjson::InsituStringStream* m_stream;
    std::string_view m_format;
    std::string_view m_arrayName;
    ReadContext* m_context;
    ElementReader* m_reader;
    std::vector<Frame> m_stack;
    std::vector<Node> m_nodes;
    std::wstring m_topPointer;
    ETop m_top = ETop::eSkip;
    std::size_t m_topOffset = 0;
    bool m_bTopObject = false;
    bool m_bSeenSchema = false;
    bool m_bSeenFormat = false;
    bool m_bSeenVersion = false;
    bool m_bSeenArray = false;
    bool m_bStopped = false;
};

// Parses `document` with `reader` taking its elements; false after a syntax error. The
// document is parsed in a copy, in place, its lone surrogate escapes rewritten first.
class DocumentParser {
public:
    DocumentParser(std::string_view document, ReadContext* context)
        : m_document(document), m_context(context) {}

    const std::vector<Stv::detail::NulEscape>& GetEscapes() const noexcept { return m_escapes; }
    const char* GetBuffer() const noexcept { return m_buffer.data(); }

    // Made before the parse, so that element readers can reach the buffer.
    void Prepare() {
        // The terminating NUL, and three more: RapidJSON's validation of a UTF-8 sequence takes
        // its continuation bytes before it looks at them, also past the end.
        m_buffer.reserve(m_document.size() + 4);
        m_buffer.assign(m_document.begin(), m_document.end());
        m_buffer.insert(m_buffer.end(), 4, '\0');
        if (HasByteOrderMark(m_document)) {
            std::fill_n(m_buffer.begin(), 3, ' ');
        }
        Stv::detail::RewriteLoneSurrogates(m_buffer.data(), m_document.size(), &m_escapes);
        HideHugeNumbers(m_buffer.data(), m_document.size(), &m_hidden);
    }

    bool Parse(std::string_view format, std::string_view arrayName, ElementReader* reader) {
        if (m_document.empty()) {
            m_context->Error(0, L"", L"the document is empty");
            return false;
        }
        const std::size_t nul = m_document.find('\0');
        rapidjson::InsituStringStream stream(m_buffer.data());
        DocumentHandler handler(m_buffer.data(), m_document, m_escapes, m_hidden, &stream, format,
                                arrayName, m_context, reader);
        rapidjson::Reader parser;
        const rapidjson::ParseResult result = parser.Parse<kParseFlags>(stream, handler);
        if (result.IsError() && handler.Stopped()) {
            return false;
        }
        // The parse ends at the first NUL byte, which no JSON text holds.
        if (nul != std::string_view::npos && (!result.IsError() || result.Offset() >= nul)) {
            m_context->Error(nul, L"", L"a NUL byte in the document");
            return false;
        }
        if (result.IsError()) {
            SyntaxError(result);
            return false;
        }
        handler.Finish();
        return true;
    }

private:
    void SyntaxError(const rapidjson::ParseResult& result) {
        const std::size_t offset = result.Offset();
        std::wstring message;
        if (offset >= m_document.size() && result.Code() != rapidjson::kParseErrorDocumentEmpty) {
            message = L"the document ends before its object is complete";
        } else if ((result.Code() == rapidjson::kParseErrorStringInvalidEncoding ||
                    result.Code() == rapidjson::kParseErrorStringEscapeInvalid) &&
                   static_cast<unsigned char>(m_document[offset]) < 0x20) {
            message = L"a control character in a string must be escaped";
        } else {
            message = Stv::detail::WidenUtf8(SyntaxMessage(result.Code()));
        }
        m_context->Error(offset, L"", std::move(message));
    }

    std::string_view m_document;
    ReadContext* m_context;
    std::vector<char> m_buffer;
    std::vector<Stv::detail::NulEscape> m_escapes;
    std::vector<HiddenNumber> m_hidden;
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
        std::wstring text =
            L"/" + Stv::detail::WidenUtf8(m_array) + L"/" + std::to_wstring(m_lIndex);
        for (const std::string_view part : {m_field, m_sub}) {
            if (!part.empty()) {
                text += L"/" + Stv::detail::WidenUtf8(part);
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
    NodeReader(const char* buffer, std::string_view document,
               const std::vector<Stv::detail::NulEscape>& escapes, ReadContext* context)
        : m_buffer(buffer), m_document(document), m_escapes(escapes), m_context(context) {}

    std::wstring Text(const Node& node) const {
        return Stv::detail::DecodeUtf8(std::string_view(m_buffer + node.m_offset + 1, node.m_count),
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
        const Stv::detail::ENumberRead read = Stv::detail::ParseJsonInt32(text, out);
        if (read == Stv::detail::ENumberRead::eRead) {
            return true;
        }
        Error(node, pointer,
              L"the number " + Stv::detail::WidenUtf8(text) +
                  (read == Stv::detail::ENumberRead::eNotInteger ? L" is not an integer"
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
        const Stv::detail::ENumberRead read = Stv::detail::ParseJsonDouble(text, out);
        if (read != Stv::detail::ENumberRead::eRead) {
            Error(node, pointer,
                  L"the number " + Stv::detail::WidenUtf8(text) +
                      (read == Stv::detail::ENumberRead::eTooSmall
                           ? L" is too small for a double: it is not zero, but would read as 0"
                           : L" is beyond a double's range"));
            return false;
        }
        return true;
    }
    // A name of `names`, or with `bNumbers` also an int32 for a number without a name.
    template <std::size_t N>
    bool Enum(const Node& node, const Pointer& pointer, const Stv::detail::JsonName (&names)[N],
              bool bNumbers, const wchar_t* what, std::int32_t* out) {
        if (bNumbers && node.m_type == ENode::eNumber) {
            return Int32(node, pointer, out);
        }
        if (!Expect(node, pointer, ENode::eString,
                    bNumbers ? L"a name or an integer" : L"a name")) {
            return false;
        }
        if (const auto number = Stv::detail::NumberOf(names, Raw(node))) {
            *out = *number;
            return true;
        }
        std::wstring known;
        for (const Stv::detail::JsonName& name : names) {
            known += (known.empty() ? L"" : L", ") + Quoted(Stv::detail::WidenUtf8(name.m_name));
        }
        Error(node, pointer,
              std::wstring(what) + L" " + Quoted(Text(node)) + L" is not known" +
                  DidYouMean(Raw(node), names,
                             [](const Stv::detail::JsonName& n) { return n.m_name; }) +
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
        Error(object, pointer, L"missing field " + Quoted(Stv::detail::WidenUtf8(field)));
    }

private:
    const char* m_buffer;
    std::string_view m_document;
    const std::vector<Stv::detail::NulEscape>& m_escapes;
    ReadContext* m_context;
};

// The problems of a definition: each with the field it concerns and, in a list, the entry.
using PropertiesSink = std::function<void(EField field, std::int32_t entry,
                                          Stv::EJsonSeverity severity, std::wstring message)>;

void CheckPropertiesImpl(const Stv::Properties& p, const PropertiesSink& sink) {
    const std::int32_t type = p.m_eValueType;
    const bool isDouble = type == Stv::eVtDouble;
    const bool isList = p.m_ePredefType == Stv::ePredefTypeList;
    const auto typeName = [type] { return ValueTypeName(type); };
    if (type < Stv::eVtInvalid || type > Stv::eVtIntOrNone) {
        sink(EField::eValueType, -1, Stv::eJsonError,
             L"the value type " + std::to_wstring(type) + L" has no name");
    } else if (type == Stv::eVtInvalid) {
        sink(EField::eValueType, -1, Stv::eJsonWarning,
             L"the value type \"invalid\" makes the definition invalid");
    }
    if (p.m_eScope == Stv::eScopeUndefined) {
        sink(EField::eScope, -1, Stv::eJsonWarning, L"scope 0 makes the definition invalid");
    }
    if (p.m_ePredefType == Stv::ePredefTypeInvalid) {
        sink(EField::ePredefType, -1, Stv::eJsonWarning,
             L"the predefinition type \"invalid\" makes the definition invalid");
    }
    // The strings are the texts of a string variable, the labels of a boolean and what makes a
    // list of numbers apply; nothing else reads them.
    if (!p.m_vecPredefinedString.empty() && type != Stv::eVtString && type != Stv::eVtBool &&
        !(isDouble && isList)) {
        sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
             isDouble
                 ? L"the predefined strings of a double are used only with predefinition "
                   L"type \"list\""
                 : L"the predefined strings are not used by a value of type " + Quoted(typeName()));
    }
    if (!p.m_vecPredefinedDouble.empty() && !(isDouble && isList)) {
        sink(EField::ePredefinedNumbers, -1, Stv::eJsonWarning,
             isDouble
                 ? L"the predefined numbers are used only with predefinition type \"list\""
                 : L"the predefined numbers are not used by a value of type " + Quoted(typeName()));
    }
    if (isDouble && isList) {
        if (p.m_vecPredefinedString.empty()) {
            sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
                 L"a list of numbers without labels (predefined strings) accepts every number");
        }
        for (std::size_t i = 0; i < p.m_vecPredefinedDouble.size(); ++i) {
            if (std::isnan(p.m_vecPredefinedDouble[i])) {
                sink(EField::ePredefinedNumbers, static_cast<std::int32_t>(i), Stv::eJsonWarning,
                     L"NaN equals no number and can never be chosen");
            }
        }
    }
    if (type == Stv::eVtBool && p.m_vecPredefinedString.size() != 2) {
        sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
             p.m_vecPredefinedString.size() < 2
                 ? L"a boolean without its two labels (predefined strings) shows as the empty text"
                 : L"a boolean shows only its first two labels (predefined strings)");
    }
    const Stv::Range& range = p.m_range;
    if (!range.IsEmpty()) {
        if (std::isnan(range.m_dMin) || std::isnan(range.m_dMax)) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 std::wstring(std::isnan(range.m_dMin) ? L"the lower" : L"the upper") +
                     L" bound is NaN");
        } else if (!range.IsValid()) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 L"the lower bound " + Stv::detail::DoubleToWide(range.m_dMin) +
                     L" is above the upper bound " + Stv::detail::DoubleToWide(range.m_dMax));
        }
        if (!isDouble || p.m_ePredefType != Stv::ePredefTypeRange) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 isDouble ? L"the range is used only with predefinition type \"range\""
                          : L"the range is not used by a value of type " + Quoted(typeName()));
        }
    } else if (isDouble && p.m_ePredefType == Stv::ePredefTypeRange) {
        sink(EField::eRange, -1, Stv::eJsonWarning,
             L"predefinition type \"range\" without a range accepts every number");
    }
    // The number formatter takes precisions 0 to 99; -1 is "not set".
    if (p.m_notation.m_lPrecision < -1 || p.m_notation.m_lPrecision > 99) {
        sink(EField::ePrecision, -1, Stv::eJsonWarning,
             L"the precision " + std::to_wstring(p.m_notation.m_lPrecision) +
                 L" is outside -1 (not set) to 99");
    }
    const bool masked = type == Stv::eVtTime || type == Stv::eVtDuration;
    if (!masked && !p.m_notation.m_strFormat.empty()) {
        sink(EField::eMask, -1, Stv::eJsonWarning,
             L"the mask is not used by a value of type " + Quoted(typeName()) +
                 L" (only times and durations have one)");
    }
    if (masked && !p.m_notation.m_strFormat.empty()) {
        Stv::Properties masked;
        masked.m_eValueType = p.m_eValueType;
        masked.m_notation.m_strFormat = p.m_notation.m_strFormat;
        const KRStvUserDefinedVariable variable(masked);
        // The library keeps such a mask and the formatter writes what it cannot read as it
        // stands, so the definition works, only not as it seems to.
        if (!KRStvValueFormatterContainer::Instance()->IsFormatValid(&variable)) {
            sink(EField::eMask, -1, Stv::eJsonWarning,
                 L"the mask " + Quoted(p.m_notation.m_strFormat) + L" is not valid for a " +
                     typeName() + L": the formatter writes it as it stands");
        }
    }
}

std::wstring FieldPointer(EField field, std::int32_t entry) {
    std::wstring pointer = L"/" + Stv::detail::WidenUtf8(Stv::detail::NameOf(field));
    if (entry >= 0) {
        pointer += L"/" + std::to_wstring(entry);
    }
    return pointer;
}

// The variables of a definitions document, made as their elements arrive and kept aside
// until the whole document has been read.
class VariableReader : public ElementReader {
public:
    // `size`: the document's, from which the number of variables is guessed.
    VariableReader(NodeReader* nodes, ReadContext* context, bool bMake, std::size_t size)
        : m_nodes(nodes), m_context(context), m_bMake(bMake) {
        m_names.reserve(size / 512);
    }

    void Read(const Node* nodes, std::int32_t index) override {
        const Pointer pointer("variables", index);
        std::uint32_t found[std::size(Stv::detail::kFieldNames)];
        m_bElementError = false;
        if (!m_nodes->Members(nodes, 0, pointer, Stv::detail::kFieldNames, found)) {
            return;
        }
        const auto at = [&](EField f) { return found[static_cast<std::size_t>(f)]; };
        const auto fieldPointer = [&](EField f) { return pointer.Field(Stv::detail::NameOf(f)); };
        // Without a known kind, the fields present are still judged by their types; what the
        // kind requires or allows is not.
        std::int32_t kindNumber = -1;
        if (at(EField::eKind) == 0) {
            m_nodes->Missing(nodes[0], pointer, "kind");
        } else if (!m_nodes->Enum(nodes[at(EField::eKind)], fieldPointer(EField::eKind),
                                  Stv::detail::kKindNames, false, L"the kind", &kindNumber)) {
            kindNumber = -1;
        }
        const bool known = kindNumber >= 0;
        const auto kind = static_cast<Stv::detail::EKind>(kindNumber);
        // The fields of the kind: a system variable has its type only; the others a
        // definition, a stream its stream type, a physical stream its physical type and unit.
        for (std::size_t f = 0; f < std::size(found); ++f) {
            const auto field = static_cast<EField>(f);
            if (!known || found[f] == 0 || field == EField::eKind) {
                continue;
            }
            const bool belongs =
                kind == Stv::detail::EKind::eSystem
                    ? field == EField::eType
                    : field != EField::eType &&
                          (field != EField::eStreamType || kind == Stv::detail::EKind::eStream) &&
                          ((field != EField::ePhysType && field != EField::ePhysUnit) ||
                           kind == Stv::detail::EKind::ePhysStream);
            if (!belongs) {
                m_nodes->Error(nodes[found[f] - 1], fieldPointer(field),
                               L"the field " +
                                   Quoted(Stv::detail::WidenUtf8(Stv::detail::NameOf(field))) +
                                   L" does not belong to a variable of kind " +
                                   Quoted(Stv::detail::WidenUtf8(
                                       Stv::detail::NameOf(Stv::detail::kKindNames, kindNumber))));
                m_bElementError = true;
            }
        }
        const auto required = [&](EField f) {
            if (!known) {
                return at(f) != 0;
            }
            if (at(f) == 0) {
                m_nodes->Missing(nodes[0], pointer, Stv::detail::NameOf(f));
                m_bElementError = true;
                return false;
            }
            return true;
        };
        if (kind == Stv::detail::EKind::eSystem) {
            ReadSystem(nodes, found, pointer, index, required);
            return;
        }

        Stv::Properties p;
        std::int32_t number = 0;
        std::int32_t streamType = 0;
        std::wstring physType;
        std::wstring physUnit;
        const auto readString = [&](EField f, std::wstring* out) {
            if (at(f) != 0 && !m_nodes->String(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readBool = [&](EField f, bool* out) {
            if (at(f) != 0 && !m_nodes->Bool(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readInt = [&](EField f, std::int32_t* out) {
            if (at(f) != 0 && !m_nodes->Int32(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readEnum = [&](EField f, const auto& names, bool bNumbers, const wchar_t* what,
                                  std::int32_t* out) {
            if (at(f) != 0 &&
                !m_nodes->Enum(nodes[at(f)], fieldPointer(f), names, bNumbers, what, out)) {
                m_bElementError = true;
            }
        };
        if (!known && at(EField::eType) != 0) {
            readInt(EField::eType, &number);
        }
        if ((!known || kind == Stv::detail::EKind::eStream) && required(EField::eStreamType)) {
            readInt(EField::eStreamType, &streamType);
        }
        if (!known || kind == Stv::detail::EKind::ePhysStream) {
            if (required(EField::ePhysType)) {
                readString(EField::ePhysType, &physType);
            }
            if (required(EField::ePhysUnit)) {
                readString(EField::ePhysUnit, &physUnit);
            }
        }
        if (required(EField::eName)) {
            readString(EField::eName, &p.m_strName);
        }
        readString(EField::eDescription, &p.m_strDescription);
        if (required(EField::eScope)) {
            readInt(EField::eScope, &number);
            p.m_eScope = static_cast<Stv::EScope>(number);
        }
        if (required(EField::eValueType)) {
            number = Stv::eVtInvalid;
            readEnum(EField::eValueType, Stv::detail::kValueTypeNames, false, L"the value type",
                     &number);
            p.m_eValueType = static_cast<Stv::EValueType>(number);
        }
        readString(EField::eUnit, &p.m_strValueUnit);
        number = Stv::eValueUpdateDefault;
        readEnum(EField::eUpdate, Stv::detail::kUpdateNames, true, L"the update mode", &number);
        p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(number);
        number = Stv::ePredefTypeNone;
        readEnum(EField::ePredefType, Stv::detail::kPredefTypeNames, true,
                 L"the predefinition type", &number);
        p.m_ePredefType = static_cast<Stv::EPredefType>(number);
        ReadStrings(nodes, at(EField::ePredefinedStrings), fieldPointer(EField::ePredefinedStrings),
                    &p.m_vecPredefinedString);
        ReadNumbers(nodes, at(EField::ePredefinedNumbers), fieldPointer(EField::ePredefinedNumbers),
                    &p.m_vecPredefinedDouble);
        ReadRange(nodes, at(EField::eRange), fieldPointer(EField::eRange), &p.m_range);
        p.m_bOtherValueAllowed = true;
        readBool(EField::eOtherValuesAllowed, &p.m_bOtherValueAllowed);
        p.m_notation.m_lPrecision = -1;
        readInt(EField::ePrecision, &p.m_notation.m_lPrecision);
        p.m_notation.m_bScientific = false;
        readBool(EField::eScientific, &p.m_notation.m_bScientific);
        if (at(EField::eMask) != 0) {
            readString(EField::eMask, &p.m_notation.m_strFormat);
        } else {
            p.m_notation.m_strFormat = DefaultMask(p.m_eValueType);
        }
        p.m_bEditable = true;
        readBool(EField::eEditable, &p.m_bEditable);
        if (m_bElementError || !known) {
            return;
        }

        ArrayWalk entries;
        CheckPropertiesImpl(p, [&](EField field, std::int32_t entry, Stv::EJsonSeverity severity,
                                   std::wstring message) {
            std::uint32_t node = at(field);
            if (node == 0) {
                // An absent field has no pointer of its own: the variable's, naming the field.
                m_context->Add(nodes[0].m_offset, pointer.Text(), severity,
                               L"(no field " +
                                   Quoted(Stv::detail::WidenUtf8(Stv::detail::NameOf(field))) +
                                   L") " + std::move(message));
                return;
            }
            if (entry >= 0 && nodes[node].m_type == ENode::eArray) {
                node = entries.At(nodes, node, entry);
            }
            m_context->Add(nodes[node].m_offset, pointer.Text() + FieldPointer(field, entry),
                           severity, std::move(message));
        });
        // A variable is made only while the read may still succeed.
        KRStvStorageVariable* made = nullptr;
        if (m_bMake && !m_context->HasError()) {
            switch (kind) {
                case Stv::detail::EKind::eStream:
                    made = Restore(KRStvStorageVariablesFactory::CreateStreamVariable(
                                       static_cast<Stv::EStrvType>(streamType), p),
                                   p);
                    break;
                case Stv::detail::EKind::ePhysStream:
                    made = Restore(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
                                       physType, physUnit, p),
                                   p);
                    break;
                default:
                    made = m_made
                               .emplace_back(
                                   KRStvStorageVariablesFactory::CreateUserDefinedVariable(p))
                               .get();
            }
        }
        Name(made != nullptr ? made->GetName() : KeepName(std::move(p.m_strName)),
             nodes[at(EField::eName)], fieldPointer(EField::eName), index);
    }

    // Hands the variables over to the container, in document order.
    void Commit(KRStvStorageVariableContainer* pStvs) {
        for (std::unique_ptr<KRStvStorageVariable>& stv : m_made) {
            pStvs->AddStv(stv.release());
        }
        m_made.clear();
    }

private:
    template <class Required>
    void ReadSystem(const Node* nodes, const std::uint32_t* found, const Pointer& pointer,
                    std::int32_t index, const Required& required) {
        const std::uint32_t at = found[static_cast<std::size_t>(EField::eType)];
        std::int32_t type = 0;
        if (!required(EField::eType)) {
            return;
        }
        const Pointer typePointer = pointer.Field("type");
        if (!m_nodes->Int32(nodes[at], typePointer, &type) || m_bElementError) {
            return;
        }
        std::unique_ptr<KRStvSystemVariable> stv(
            KRStvStorageVariablesFactory::CreateSystemVariable(static_cast<Stv::ETypeSysv>(type)));
        if (stv == nullptr) {
            m_nodes->Error(
                nodes[at], typePointer,
                L"no system variable of type " + std::to_wstring(type) + L" is registered");
            return;
        }
        if (m_bMake) {
            Name(m_made.emplace_back(std::move(stv))->GetName(), nodes[at], typePointer, index);
        } else {
            Name(KeepName(stv->GetName()), nodes[at], typePointer, index);
        }
    }

    // Records the name of the variable `index` of the document, which stays where it is until
    // the read ends (in a made variable or in KeepName's list); a warning at `node` when an
    // earlier variable has it: the container holds both, and a value names the first.
    void Name(const std::wstring& name, const Node& node, const Pointer& pointer,
              std::int32_t index) {
        const auto [it, added] =
            m_names.emplace(name, std::pair<std::int32_t, std::int32_t>(index, 1));
        if (!added) {
            m_context->Add(node.m_offset, pointer.Text(), Stv::eJsonWarning,
                           L"the name " + Quoted(name) + L" is also the name of /variables/" +
                               std::to_wstring(it->second.first) +
                               L"; a value names this variable with \"nameIndex\": " +
                               std::to_wstring(it->second.second));
            ++it->second.second;
        }
    }
    const std::wstring& KeepName(std::wstring name) {
        return m_keptNames.emplace_back(std::move(name));
    }

    // Stream variables are made with update mode 5 and value type 6; the document's own go back.
    KRStvStorageVariable* Restore(KRStvStreamVariable* stv, const Stv::Properties& p) {
        std::unique_ptr<KRStvStorageVariable>& owned = m_made.emplace_back(stv);
        owned->SetValueType(p.m_eValueType);
        owned->SetValueUpdate(p.m_eValueUpdate);
        return owned.get();
    }

    // The nodes of entries of an array, asked for in increasing order: one walk in all, however
    // many entries are asked for.
    struct ArrayWalk {
        std::uint32_t At(const Node* nodes, std::uint32_t array, std::int32_t entry) {
            if (array != m_lArray || entry < m_lEntry) {
                m_lArray = array;
                m_lEntry = 0;
                m_lNode = array + 1;
            }
            for (; m_lEntry < entry && m_lNode < nodes[array].m_end; ++m_lEntry) {
                m_lNode = nodes[m_lNode].m_end;
            }
            return m_lNode;
        }
        std::uint32_t m_lArray = 0;
        std::int32_t m_lEntry = 0;
        std::uint32_t m_lNode = 0;
    };

    void ReadStrings(const Node* nodes, std::uint32_t at, const Pointer& pointer,
                     std::vector<std::wstring>* out) {
        if (at == 0) {
            return;
        }
        if (!m_nodes->Expect(nodes[at], pointer, ENode::eArray, L"an array of strings")) {
            m_bElementError = true;
            return;
        }
        out->reserve(nodes[at].m_count);
        std::int32_t k = 0;
        for (std::uint32_t i = at + 1; i < nodes[at].m_end; i = nodes[i].m_end, ++k) {
            std::wstring text;
            if (m_nodes->String(nodes[i], pointer.Entry(k), &text)) {
                out->push_back(std::move(text));
            } else {
                m_bElementError = true;
            }
        }
    }

    void ReadNumbers(const Node* nodes, std::uint32_t at, const Pointer& pointer,
                     std::vector<double>* out) {
        if (at == 0) {
            return;
        }
        if (!m_nodes->Expect(nodes[at], pointer, ENode::eArray, L"an array of numbers")) {
            m_bElementError = true;
            return;
        }
        out->reserve(nodes[at].m_count);
        std::int32_t k = 0;
        for (std::uint32_t i = at + 1; i < nodes[at].m_end; i = nodes[i].m_end, ++k) {
            double d = 0.0;
            if (m_nodes->Double(nodes[i], pointer.Entry(k), &d)) {
                out->push_back(d);
            } else {
                m_bElementError = true;
            }
        }
    }

    void ReadRange(const Node* nodes, std::uint32_t at, const Pointer& pointer, Stv::Range* out) {
        if (at == 0) {
            return;
        }
        static constexpr std::string_view kBounds[] = {"min", "max"};
        std::uint32_t found[2];
        if (!m_nodes->Members(nodes, at, pointer, kBounds, found)) {
            m_bElementError = true;
            return;
        }
        double* bounds[2] = {&out->m_dMin, &out->m_dMax};
        for (std::size_t b = 0; b < 2; ++b) {
            if (found[b] == 0) {
                m_nodes->Missing(nodes[at], pointer, kBounds[b]);
                m_bElementError = true;
            } else if (!m_nodes->Double(nodes[found[b]], pointer.Field(kBounds[b]), bounds[b])) {
                m_bElementError = true;
            }
        }
    }

    // The mask that Properties' short constructor gives the value type, fetched once a read.
    const std::wstring& DefaultMask(Stv::EValueType type) {
        static const std::wstring kNone;
        if (type != Stv::eVtTime && type != Stv::eVtDuration) {
            return kNone;
        }
        std::wstring& mask = type == Stv::eVtTime ? m_timeMask : m_durationMask;
        bool& known = type == Stv::eVtTime ? m_bTimeMask : m_bDurationMask;
        if (!known) {
            mask = Stv::Properties(L"", L"", static_cast<Stv::EScope>(1), type, true, true)
                       .m_notation.m_strFormat;
            known = true;
        }
        return mask;
    }

    NodeReader* m_nodes;
    ReadContext* m_context;
    bool m_bMake;
    bool m_bElementError = false;
    // Each name: the first variable that has it, and how many have it so far.
    std::unordered_map<std::wstring_view, std::pair<std::int32_t, std::int32_t>> m_names;
    std::deque<std::wstring> m_keptNames;  // the names of variables not made; never moved
    std::vector<std::unique_ptr<KRStvStorageVariable>> m_made;
    std::wstring m_timeMask;
    std::wstring m_durationMask;
    bool m_bTimeMask = false;
    bool m_bDurationMask = false;
};

struct PairHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& p) const noexcept {
        return std::hash<std::uint64_t>()(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.first)) << 32) |
            static_cast<std::uint32_t>(p.second));
    }
};

// The values of a values document, checked against the variables as their elements arrive.
class ValueReader : public ElementReader {
public:
    ValueReader(NodeReader* nodes, ReadContext* context, const KRStvStorageVariableContainer& stvs,
                const KRStvKeyMapping* pMapping)
        : m_nodes(nodes), m_context(context), m_stvs(stvs), m_pMapping(pMapping) {
        for (auto it = stvs.GetIteratorBegin(); it != stvs.GetIteratorEnd(); ++it) {
            m_handles[it->second->GetName()].push_back(it->first);
        }
    }

    void Read(const Node* nodes, std::int32_t index) override {
        static constexpr std::string_view kFields[] = {"variable", "value", "key", "nameIndex"};
        const Pointer pointer("values", index);
        std::uint32_t found[4];
        if (!m_nodes->Members(nodes, 0, pointer, kFields, found)) {
            return;
        }
        bool ok = true;
        for (std::size_t f = 0; f < 2; ++f) {
            if (found[f] == 0) {
                m_nodes->Missing(nodes[0], pointer, kFields[f]);
                ok = false;
            }
        }
        std::wstring name;
        std::wstring text;
        KRStvJsonValue value;
        const Pointer variablePointer = pointer.Field("variable");
        const Pointer valuePointer = pointer.Field("value");
        const Pointer keyPointer = pointer.Field("key");
        ok = (found[0] == 0 || m_nodes->String(nodes[found[0]], variablePointer, &name)) && ok;
        ok = (found[1] == 0 || m_nodes->String(nodes[found[1]], valuePointer, &text)) && ok;
        ok = (found[2] == 0 || m_nodes->Int32(nodes[found[2]], keyPointer, &value.m_lKey)) && ok;
        const Pointer nameIndexPointer = pointer.Field("nameIndex");
        std::int32_t nameIndex = 0;
        ok = (found[3] == 0 || m_nodes->Int32(nodes[found[3]], nameIndexPointer, &nameIndex)) && ok;
        if (!ok) {
            return;
        }
        const auto handles = m_handles.find(name);
        if (handles == m_handles.end()) {
            m_nodes->Error(nodes[found[0]], variablePointer,
                           L"no variable is named " + Quoted(name));
            return;
        }
        const auto count = static_cast<std::int32_t>(handles->second.size());
        if (nameIndex < 0 || nameIndex >= count) {
            m_nodes->Error(nodes[found[3]], nameIndexPointer,
                           count == 1
                               ? L"only one variable is named " + Quoted(name) +
                                     L": \"nameIndex\" can only be 0"
                               : std::to_wstring(count) + L" variables are named " + Quoted(name) +
                                     L": \"nameIndex\" is 0 to " + std::to_wstring(count - 1));
            return;
        }
        if (count > 1 && found[3] == 0) {
            m_nodes->Warning(nodes[found[0]], variablePointer,
                             std::to_wstring(count) + L" variables are named " + Quoted(name) +
                                 L": the value goes to the first; \"nameIndex\" names another");
        }
        value.m_hstv = handles->second[static_cast<std::size_t>(nameIndex)];
        const KRStvStorageVariable* stv = m_stvs.GetStv(value.m_hstv);
        switch (KRStvValueCheckerContainer::Instance()->CheckText(stv, text, &value.m_value)) {
            case Stv::eCheckAccepted:
                break;
            case Stv::eCheckUnreadable:
                m_nodes->Error(nodes[found[1]], valuePointer,
                               Quoted(text) + L" does not read as " +
                                   Quoted(ValueTypeName(stv->GetValueType())));
                return;
            default:
                m_nodes->Error(nodes[found[1]], valuePointer,
                               Quoted(text) + L" is not allowed for the variable " + Quoted(name));
                return;
        }
        if (m_pMapping != nullptr) {
            const std::pair<std::int32_t, std::int32_t> pair(value.m_hstv, value.m_lKey);
            // Made only for an error: most values have none.
            const auto what = [&value] {
                return value.m_lKey == -1 ? std::wstring(L"a value without a key")
                                          : L"a value with key " + std::to_wstring(value.m_lKey);
            };
            const Node& at = found[2] != 0 ? nodes[found[2]] : nodes[0];
            const Pointer& atPointer = found[2] != 0 ? keyPointer : pointer;
            if (m_pMapping->Has(pair.first, pair.second)) {
                m_nodes->Error(at, atPointer,
                               Quoted(name) + L" has " + what() + L" in the key mapping already");
                return;
            }
            const auto [it, added] = m_pairs.emplace(pair, index);
            if (!added) {
                m_nodes->Error(at, atPointer,
                               Quoted(name) + L" has " + what() + L" already (/values/" +
                                   std::to_wstring(it->second) + L")");
                return;
            }
        }
        if (!m_context->HasError()) {
            m_values.push_back(std::move(value));
        }
    }

    std::vector<KRStvJsonValue>& GetValues() noexcept { return m_values; }

private:
    NodeReader* m_nodes;
    ReadContext* m_context;
    const KRStvStorageVariableContainer& m_stvs;
    const KRStvKeyMapping* m_pMapping;
    // The handles of each name in handle order: a container may hold names twice.
    std::unordered_map<std::wstring, std::vector<std::int32_t>> m_handles;
    std::unordered_map<std::pair<std::int32_t, std::int32_t>, std::int32_t, PairHash> m_pairs;
    std::vector<KRStvJsonValue> m_values;
};

// The reading of a values document, shared by both forms.
bool ReadValuesImpl(std::string_view document, const KRStvStorageVariableContainer& stvs,
                    const KRStvKeyMapping* pMapping, std::vector<KRStvJsonValue>* pValues,
                    std::vector<KRStvJsonProblem>* pProblems) {
    ReadContext context(document, pProblems);
    DocumentParser parser(document, &context);
    parser.Prepare();
    NodeReader nodes(parser.GetBuffer(), document, parser.GetEscapes(), &context);
    ValueReader reader(&nodes, &context, stvs, pMapping);
    parser.Parse(Stv::detail::kFormatValues, "values", &reader);
    context.Finish();
    if (context.HasError()) {
        return false;
    }
    if (pValues != nullptr) {
        std::vector<KRStvJsonValue>& values = reader.GetValues();
        if (pValues->empty()) {
            *pValues = std::move(values);
        } else {
            pValues->insert(pValues->end(), std::make_move_iterator(values.begin()),
                            std::make_move_iterator(values.end()));
        }
    }
    return true;
}

// The whole file as text; false, with an error without position, when it cannot be read.
bool ReadFile(const std::filesystem::path& path, std::string* out,
              std::vector<KRStvJsonProblem>* pProblems) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size >= 0) {
            out->resize(static_cast<std::size_t>(size));
            in.read(out->data(), size);
            if (in || out->empty()) {
                return true;
            }
        }
    }
    if (pProblems != nullptr) {
        KRStvJsonProblem problem;
        problem.m_strMessage = L"cannot read " + path.wstring();
        pProblems->push_back(std::move(problem));
    }
    return false;
}

}  // namespace

bool KRStvJsonReader::ReadDefinitions(std::string_view document,
                                      KRStvStorageVariableContainer* pStvs,
                                      std::vector<KRStvJsonProblem>* pProblems) {
    ReadContext context(document, pProblems);
    DocumentParser parser(document, &context);
    parser.Prepare();
    NodeReader nodes(parser.GetBuffer(), document, parser.GetEscapes(), &context);
    VariableReader reader(&nodes, &context, pStvs != nullptr, document.size());
    parser.Parse(Stv::detail::kFormatDefinitions, "variables", &reader);
    context.Finish();
    if (context.HasError()) {
        return false;
    }
    if (pStvs != nullptr) {
        reader.Commit(pStvs);
    }
    return true;
}

bool KRStvJsonReader::ReadValues(std::string_view document,
                                 const KRStvStorageVariableContainer& stvs,
                                 std::vector<KRStvJsonValue>* pValues,
                                 std::vector<KRStvJsonProblem>* pProblems) {
    return ReadValuesImpl(document, stvs, nullptr, pValues, pProblems);
}

bool KRStvJsonReader::ReadValues(std::string_view document,
                                 const KRStvStorageVariableContainer& stvs,
                                 KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                                 std::vector<KRStvJsonProblem>* pProblems) {
    std::vector<KRStvJsonValue> values;
    if (!ReadValuesImpl(document, stvs, pMapping, &values, pProblems)) {
        return false;
    }
    if (pValues == nullptr || pMapping == nullptr) {
        return true;
    }
    std::vector<std::int32_t> added;
    added.reserve(values.size());
    for (KRStvJsonValue& value : values) {
        const std::int32_t h = pValues->Add(KRStvValueData(value.m_value.GetAsString()));
        if (h == -1 || !pMapping->Add(value.m_hstv, value.m_lKey, h)) {
            // No handle was free: what was added goes again.
            if (h != -1) {
                pValues->Delete(h);
            }
            for (std::size_t i = 0; i < added.size(); ++i) {
                pMapping->Remove(values[i].m_hstv, values[i].m_lKey);
                pValues->Delete(added[i]);
            }
            if (pProblems != nullptr) {
                KRStvJsonProblem problem;
                problem.m_strMessage = L"the value container has no free handle";
                pProblems->push_back(std::move(problem));
            }
            return false;
        }
        added.push_back(h);
    }
    return true;
}

bool KRStvJsonReader::ReadDefinitionsFile(const std::filesystem::path& path,
                                          KRStvStorageVariableContainer* pStvs,
                                          std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) && ReadDefinitions(document, pStvs, pProblems);
}

bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path& path,
                                     const KRStvStorageVariableContainer& stvs,
                                     std::vector<KRStvJsonValue>* pValues,
                                     std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) && ReadValues(document, stvs, pValues, pProblems);
}

bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path& path,
                                     const KRStvStorageVariableContainer& stvs,
                                     KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                                     std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) &&
           ReadValues(document, stvs, pValues, pMapping, pProblems);
}

std::vector<KRStvJsonProblem> KRStvJsonReader::CheckProperties(const Stv::Properties& properties) {
    std::vector<KRStvJsonProblem> problems;
    CheckPropertiesImpl(properties, [&](EField field, std::int32_t entry,
                                        Stv::EJsonSeverity severity, std::wstring message) {
        KRStvJsonProblem problem;
        problem.m_strPointer = FieldPointer(field, entry);
        problem.m_eSeverity = severity;
        problem.m_strMessage = std::move(message);
        problems.push_back(std::move(problem));
    });
    return problems;
}
