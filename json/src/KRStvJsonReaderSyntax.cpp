/*
 * Parses a JSON document in one pass and hands the elements of its one array to a reader, each as
 * a flat list of nodes. DocumentParser::Prepare must run first: it makes the writable copy that
 * RapidJSON then decodes in place. Parse drives a DocumentHandler over that copy; the handler
 * checks the top-level fields as they arrive and keeps nodes only inside an element, so memory
 * follows the largest element, not the document. Offsets tie everything together: nodes, hidden
 * numbers and errors name positions that hold for both the copy and the document. A number too big
 * for RapidJSON ends the first attempt with m_bRetry set, and a second one runs with such numbers
 * hidden.
 */
#include "KRStvJsonReaderSyntax.h"

#include <cstring>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace Stv::detail {

namespace {

// Iterative parsing keeps nesting off the call stack. Numbers arrive as text through RawNumber, so
// no digit is lost to a conversion. In-situ parsing decodes strings inside the buffer, which is
// what lets the handler turn string pointers into offsets.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseInsituFlag;

// The default takes the remaining codes, such as the one for an invalid value like "tru".
// SyntaxError handles an early end and raw control characters itself before it comes here.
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

// Hides every number with an exponent of three digits or more, or of 300 digits or more: more
// than the parser refuses, and harmless for a number it would take. A byte that cannot be part
// of a number ends the scan of one; strings are skipped whole, from quote to quote.
void HideHugeNumbers(char* text, std::size_t size, std::vector<HiddenNumber>* pHidden) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Gives `size` when no quote is left, so that the loops below can treat the end of the text
    // like one more quote.
    const auto quote = [text, size](std::size_t from) {
        const void* at = from < size ? std::memchr(text + from, '"', size - from) : nullptr;
        return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - text) : size;
    };
    std::size_t i = 0;
    while (i < size) {
        // The text up to the next string: where numbers stand.
        const std::size_t open = quote(i);
        while (i < open) {
            const char c = text[i];
            if (c != '-' && !digit(c)) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            // The minus belongs to the number's text but not to its digits, so intStart lies
            // behind it. A lone "-" leaves no digits and is not valid.
            i += c == '-' ? 1 : 0;
            const std::size_t intStart = i;
            while (i < open && digit(text[i])) {
                ++i;
            }
            // JSON allows a leading zero only as the whole integer part: "0" passes, "01" does
            // not. What is not valid stays untouched, so that the parser still reports it.
            bool valid = i > intStart && (text[intStart] != '0' || i == intStart + 1);
            const std::size_t intDigits = i - intStart;
            if (valid && i < open && text[i] == '.') {
                // Steps over the point first, so "1." leaves i at `from` and is not valid.
                const std::size_t from = ++i;
                while (i < open && digit(text[i])) {
                    ++i;
                }
                valid = i > from;
            }
            std::size_t expDigits = 0;
            if (valid && i < open && (text[i] == 'e' || text[i] == 'E')) {
                ++i;
                if (i < open && (text[i] == '+' || text[i] == '-')) {
                    ++i;
                }
                const std::size_t from = i;
                while (i < open && digit(text[i])) {
                    ++i;
                }
                // Leading zeros count as well: "1e005" has three exponent digits and is hidden
                // though it is small. That does no harm, because its value is later read from the
                // document.
                expDigits = i - from;
                valid = expDigits > 0;
            }
            if (valid && (expDigits >= 3 || intDigits >= 300)) {
                // Overwritten by a number of the same length, so that later offsets still hold:
                // "1e400" becomes "0" and four spaces, recorded with length 5. Entries go in by
                // ascending offset, which RawNumber relies on.
                pHidden->push_back({start, static_cast<std::uint32_t>(i - start)});
                text[start] = '0';
                std::fill(text + start + 1, text + i, ' ');
            }
        }
        // The string: it ends at a quote after an even number of backslashes.
        i = open + 1;
        while (i < size) {
            const std::size_t close = quote(i);
            std::size_t backslashes = 0;
            // Counts back no further than i. In a\"b" the first quote follows one backslash and is
            // escaped, so the search goes on behind it; the second follows none and ends the
            // string. With a\\" the count is two, the backslash itself is escaped and the quote
            // does end the string.
            while (close - backslashes > i && text[close - backslashes - 1] == '\\') {
                ++backslashes;
            }
            i = close + 1;
            if (backslashes % 2 == 0) {
                break;
            }
        }
    }
}

// The SAX handler: checks the document's top-level object as it streams by, collects the nodes
// of each element of its array and hands the element over when it is complete. Values that the
// document may not hold are reported and not kept.
class DocumentHandler {
public:
    // Nothing here is owned: the buffer, the lists, the stream, the context and the reader must
    // outlive the parse. The stream has to be the one being parsed, as its position gives the
    // offsets of values that come without a pointer.
    DocumentHandler(char* buffer, std::string_view document, const std::vector<NulEscape>& escapes,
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

    // The parser has consumed the literal when it calls, so the value starts its own length back:
    // 4 bytes for null and true, 5 for false.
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
        // One forward cursor is enough, as both the hidden numbers and the events come in document
        // order. The test of the offset keeps an ordinary number from taking an entry that belongs
        // to a later one.
        if (m_lHidden < m_hidden.size() && m_hidden[m_lHidden].m_offset == offset) {
            // Its own text, which the document still holds, is read in place of the "0".
            length = m_hidden[m_lHidden++].m_length;
        }
        return Leaf(ENode::eNumber, offset, length);
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        // The parser points behind the opening quote; the node holds the offset of the quote
        // itself, and Decode adds the 1 again. The length is that of the decoded text, which
        // escapes make shorter than the source.
        return Leaf(ENode::eString, static_cast<std::size_t>(str - m_buffer) - 1, length);
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        const auto offset = static_cast<std::size_t>(str - m_buffer) - 1;
        Frame& frame = m_stack.back();
        // Noted for containers that are not kept, too, since StackPointer may need the key of any
        // open object.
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
        // A root that is no object has been reported by TopLevel; complaints about its missing
        // fields would only repeat that.
        if (!m_bTopObject) {
            return;
        }
        // A field counts as seen even if its value was wrong, so no field is reported as both bad
        // and missing.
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
    // What to do with the value of the latest top-level key. TopKey sets it, TopValue acts on it;
    // eSkip lets a value pass unchecked.
    enum class ETop : std::uint8_t { eSkip, eSchema, eFormat, eVersion, eArray };

    // One open container. m_lNode is an index and not a pointer because m_nodes may move as it
    // grows, and it means something only if m_bKeep is set.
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
            // An outer array has already counted the child that is open, so its index is one less
            // than its count; the innermost has not counted the arriving value. For {"a":[5,[[ at
            // the last bracket the counts are 2 and 0, which gives "/a/1/0".
            pointer += frame.m_bObject ? PointerToken(Decode(frame.m_keyOffset, frame.m_keyLength))
                                       : std::to_wstring(frame.m_lItems - (last ? 0 : 1));
        }
        return pointer;
    }

    static std::wstring Widen(std::string_view text) { return WidenUtf8(text); }

    std::size_t Tell() const { return m_stream->Tell(); }

    std::wstring Decode(std::size_t offset, std::uint32_t length) const {
        return DecodeUtf8(std::string_view(m_buffer + offset + 1, length), offset, m_escapes);
    }

    void TopKey(std::size_t offset, std::string_view key) {
        // Stays null for an unknown key. That key is reported once here, and its value is then
        // skipped, whatever it is.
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
            // The first occurrence wins, even if its value was bad; a second array of elements
            // would otherwise restart the count of elements at 0.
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
        // Reports a value of the wrong type at its own offset, but under the pointer that TopKey
        // built for its field.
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
                        // A document of the other known format gets a message of its own, since it
                        // is more likely the wrong document than a misspelt name.
                        m_context->Error(offset, m_topPointer,
                                         format == kFormatDefinitions || format == kFormatValues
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
                    // Text that cannot be read as a 32-bit integer and a readable but different
                    // version get the same message, which quotes the number as the document writes
                    // it.
                    if (ParseJsonInt32(text, &version) != ENumberRead::eRead ||
                        version != kFormatVersion) {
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

    // Takes each value that is no container. The result is true even after an error, so the parse
    // goes on and can report more than one problem.
    bool Leaf(ENode type, std::size_t offset, std::uint32_t count) {
        if (m_stack.empty()) {
            TopLevel(type, offset);
            return true;
        }
        Frame& frame = m_stack.back();
        // Counted before the value is used: from here on it is the container's latest value, no
        // longer its next one.
        ++frame.m_lItems;
        if (m_stack.size() == 1) {
            TopValue(type, offset, count);
        } else if (frame.m_bElements) {
            // An element that is a bare value is still handed over, as a list of one node, so the
            // reader can judge it. m_nodes is empty at this point, hence the end index 1.
            m_nodes.push_back({offset, count, 1, type});
            Element(frame);
        } else if (frame.m_bKeep) {
            // The third value is the index behind the node's subtree, which for a leaf is simply
            // the next index. A reader can thus step from one sibling to the next without looking
            // inside.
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
        // The iterative parser calls before it takes the bracket, so the position is that of the
        // bracket itself.
        const std::size_t offset = Tell();
        // Must come before the parent counts the new container, or the last index in StackPointer
        // would be one too high. Exactly kMaxDepth open containers are allowed; one more stops the
        // parse.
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
            // Also checks containers under the other fields: an object as "format" is reported
            // here. Only an array under the awaited name marks the frame as holding elements;
            // contents of other containers pass by unkept. For a root array the first test fails
            // and nothing is checked.
            frame.m_bElements = m_bTopObject && TopValue(type, offset, 0);
        } else {
            // This reference is into m_stack and is done with before the push_back below, which
            // may move the frames.
            const Frame& parent = m_stack.back();
            frame.m_bKeep = parent.m_bKeep || parent.m_bElements;
        }
        if (frame.m_bKeep) {
            frame.m_lNode = static_cast<std::uint32_t>(m_nodes.size());
            // The count and the end are not known yet; the zeros hold the place until Close fills
            // them in. The node goes in now so that a container stands before its contents.
            m_nodes.push_back({offset, 0, 0, type});
        }
        m_stack.push_back(frame);
        return true;
    }

    bool Close(rapidjson::SizeType count) {
        // A copy, since pop_back destroys the original while its fields are still needed.
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (frame.m_bKeep) {
            Node& node = m_nodes[frame.m_lNode];
            node.m_count = count;
            // All descendants have been added by now, so the size is the index behind the last
            // one. For the element {"a":[1,2]} the nodes are object, key, array, 1, 2; the array
            // at index 2 and the object at index 0 both end at 5.
            node.m_end = static_cast<std::uint32_t>(m_nodes.size());
            // A kept container has a parent on the stack, so back() is valid. Only a direct child
            // of the array of elements completes an element; deeper ones merely end inside it.
            if (m_stack.back().m_bElements) {
                Element(m_stack.back());
            }
        }
        return true;
    }

    void Element(Frame& elements) {
        // The nodes are valid only during this call, as they are cleared right after; clearing
        // keeps the capacity for the next element. The index goes up for each element, good or
        // bad, and so matches its place in the document's array.
        m_reader->Read(m_nodes.data(), elements.m_lElements++);
        m_nodes.clear();
    }

    char* m_buffer;
    std::string_view m_document;
    const std::vector<NulEscape>& m_escapes;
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

void SyntaxError(std::string_view document, const rapidjson::ParseResult& result,
                 ReadContext* context) {
    const std::size_t offset = result.Offset();
    std::wstring message;
    // A document of nothing but white space also fails at its end, but keeps its own message, "the
    // document is empty". For {"a":1 the offset equals the size, and the missing bracket is
    // reported as an early end. This test also guards the access to document[offset] in the next
    // condition.
    if (offset >= document.size() && result.Code() != rapidjson::kParseErrorDocumentEmpty) {
        message = L"the document ends before its object is complete";
    } else if ((result.Code() == rapidjson::kParseErrorStringInvalidEncoding ||
                result.Code() == rapidjson::kParseErrorStringEscapeInvalid) &&
               static_cast<unsigned char>(document[offset]) < 0x20) {
        // RapidJSON has no separate code for this case. The byte is looked up in the document
        // because the buffer has been partly overwritten by decoding.
        message = L"a control character in a string must be escaped";
    } else {
        message = WidenUtf8(SyntaxMessage(result.Code()));
    }
    context->Error(offset, L"", std::move(message));
}

}  // namespace

bool HasByteOrderMark(std::string_view document) noexcept {
    // For fewer than three bytes substr gives what there is, and the comparison fails; starting at
    // 0 it cannot throw.
    return document.substr(0, 3) == "\xEF\xBB\xBF";
}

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

// A JSON pointer's reference token: `~` as `~0`, `/` as `~1`.
std::wstring PointerToken(const std::wstring& name) {
    std::wstring token;
    token.reserve(name.size());
    // One pass over the source characters, so the "~" that replaces a "/" is not escaped again:
    // "a/b~c" becomes "a~1b~0c".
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
    // Insertions, deletions, substitutions and swaps of two neighbours, one edit each.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // Each edit changes the length by at most one, so the gap is a lower limit for the distance.
    // The bound on b keeps j within the 65 columns below; a needs none, as only three rows are
    // held at a time.
    if (gap > limit || b.size() > 64) {
        return limit + 1;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The rows for i - 2, i - 1 and i. They start uninitialised: `before` is read only from i = 2
    // on, when it holds a finished row.
    std::size_t rows[3][65];
    std::size_t* before = rows[0];
    std::size_t* previous = rows[1];
    std::size_t* row = rows[2];
    for (std::size_t j = 0; j <= b.size(); ++j) {
        // From an empty prefix of a, j insertions reach the first j characters of b.
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1])) {
                // A swap costs one edit on top of the distance before both characters. For
                // "fromat" and "format" at i = j = 3, before[1] is 0, so the swapped "ro" costs 1
                // where substitutions would cost 2.
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        // Turns the three rows round without copying: the finished row becomes `previous`, the one
        // before it `before`, and the oldest is reused. The result is therefore in `previous`
        // after the loop.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}

void DocumentParser::Prepare(bool bHideHugeNumbers) {
    // The terminating NUL, and three more: RapidJSON's validation of a UTF-8 sequence takes
    // its continuation bytes before it looks at them, also past the end.
    m_buffer.reserve(m_document.size() + 4);
    // A copy, because in-situ parsing writes into its input while numbers and error details are
    // still read from m_document.
    m_buffer.assign(m_document.begin(), m_document.end());
    m_buffer.insert(m_buffer.end(), 4, '\0');
    if (HasByteOrderMark(m_document)) {
        // Blanked and not removed, so that offsets in the buffer and in the document stay equal;
        // JSON skips the spaces.
        std::fill_n(m_buffer.begin(), 3, ' ');
    }
    RewriteLoneSurrogates(m_buffer.data(), m_document.size(), &m_escapes);
    if (bHideHugeNumbers) {
        HideHugeNumbers(m_buffer.data(), m_document.size(), &m_hidden);
        m_bHidden = true;
    }
}

// True means that the text was parsed to its end, not that it is free of problems: a wrong field
// or type is recorded in the context and the parse goes on. Elements reach the reader during the
// parse, so some may have been handed over before it returns false.
bool DocumentParser::Parse(std::string_view format, std::string_view arrayName,
                           ElementReader* reader) {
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
    // Comes first because the handler has recorded its reason; the parser's own code would only
    // add a vague second message.
    if (result.IsError() && handler.Stopped()) {
        return false;
    }
    // The parse ends at the first NUL byte, which no JSON text holds.
    if (nul != std::string_view::npos && (!result.IsError() || result.Offset() >= nul)) {
        m_context->Error(nul, L"", L"a NUL byte in the document");
        return false;
    }
    if (result.IsError() && result.Code() == rapidjson::kParseErrorNumberTooBig && !m_bHidden) {
        // Nothing is recorded here, so m_bRetry is what tells this false from a real failure. Once
        // the numbers are hidden, the condition no longer holds and a further error is reported as
        // usual, which rules out an endless retry.
        m_bRetry = true;
        return false;
    }
    if (result.IsError()) {
        SyntaxError(m_document, result, m_context);
        return false;
    }
    // Only after a complete parse: in a document that breaks off, a missing field might just not
    // have been reached.
    handler.Finish();
    return true;
}

}  // namespace Stv::detail
