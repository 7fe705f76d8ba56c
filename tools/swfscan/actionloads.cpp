/*
 * Follows action records in file order over a small model of the player's stack and hands on the
 * URLs that load calls take from it. findLoadedFiles builds an ActionReader for one list; run
 * walks the records, step applies the stack effect of each, and report passes on a value that is
 * known, non-empty text. The stack and the constant pool carry over from record to record, so
 * order matters: a pool must be read before the pushes that index it, and pushes before the call
 * that pops them. A value the model can't know is kept as unknown, which holds its place but is
 * not reported.
 */
#include "swfscan/actionloads.h"

#include "format/actions.h"
#include "format/codes.h"
#include "format/littleendian.h"

#include <cstring>
#include <optional>
#include <vector>

namespace lancador {

namespace {

using namespace swf;

// The model stack never grows past this; deeper values are forgotten.
constexpr std::size_t kStackLimit = 256;

// A stack entry. `text` counts only when the kind is Text and `number` only when it is Number; a
// default-made Value is Unknown, which pop and pushUnknown rely on.
struct Value {
    enum class Kind { Unknown, Text, Number } kind = Kind::Unknown;
    QString text;
    double number = 0;
};

// Keeps a view of the action bytes and a reference to the callback, not copies, so both must
// outlive the reader. It serves one list: the stack and the pool start empty and are not reset by
// run.
class ActionReader {
public:
    ActionReader(QByteArrayView actions, int version, const std::function<void(const QString&)>& found)
        : m_bytes(actions)
        , m_latin(version < 6)
        , m_found(found) {}

    void run() {
        ActionWalker actions(m_bytes);
        while (actions.next())
            step(static_cast<unsigned char>(actions.code()), actions.payload());
    }

private:
    Value pop() {
        // An empty stack gives an unknown value, not an error: after the model is emptied, later
        // actions still pop what they need, and report ignores what they get.
        if (m_stack.empty())
            return {};
        Value value = std::move(m_stack.back());
        m_stack.pop_back();
        return value;
    }
    void push(Value value) {
        // At 256 entries the oldest value, at the bottom, makes room for the new one. The top,
        // where calls take their arguments, stays exact.
        if (m_stack.size() == kStackLimit)
            m_stack.erase(m_stack.begin());
        m_stack.push_back(std::move(value));
    }
    void pushUnknown() { push({}); }

    // The arguments of a call: their count from the stack, then that many values, first first.
    // Nothing when the count is not a known small number, and then the model is emptied.
    std::optional<std::vector<Value>> arguments() {
        // Example: loadMovie("a.swf", "_level1") pushes "_level1", "a.swf", 2 and the function's
        // name. The caller has popped the name; the count 2 comes off here, then "a.swf" and
        // "_level1", so the first element is the URL.
        const Value count = pop();
        // Written so that a count that is not a number (NaN) fails it too.
        if (count.kind != Value::Kind::Number || !(count.number >= 0 && count.number <= 64)) {
            // Without the count there is no telling how many values the call takes, and one left
            // behind could pass for the argument of a later call.
            m_stack.clear();
            return std::nullopt;
        }
        std::vector<Value> values;
        for (int i = 0; i < int(count.number); ++i)
            values.push_back(pop());
        return values;
    }

    QString text(const char* bytes, qsizetype size) const {
        return m_latin ? QString::fromLatin1(bytes, size) : QString::fromUtf8(bytes, size);
    }

    // A NUL-terminated text at `at` in `bytes`; moves `at` past it. Nothing when it has no end.
    std::optional<QString> readText(QByteArrayView bytes, qsizetype& at) const {
        // `at` may equal the size, where the search covers no bytes and finds nothing, but must
        // not exceed it: the difference would be negative and wrap to a huge std::size_t.
        const void* end = std::memchr(bytes.data() + at, 0, std::size_t(bytes.size() - at));
        if (!end)
            return std::nullopt;
        const qsizetype size = static_cast<const char*>(end) - (bytes.data() + at);
        QString value = text(bytes.data() + at, size);
        at += size + 1;
        return value;
    }

    void report(const Value& url) {
        if (url.kind == Value::Kind::Text && !url.text.isEmpty())
            m_found(url.text);
    }

    static bool isLevel(const QString& target) { return target.startsWith(u"_level", Qt::CaseInsensitive); }

    void step(unsigned char code, QByteArrayView payload) {
        switch (code) {
        case ActionConstantPool: {
            // A new pool replaces the old one whole, and an entry's place is the index that pushes
            // use. A text without an end stops the reading but keeps the entries before it; higher
            // indexes then push unknown values.
            m_pool.clear();
            if (payload.size() < 2)
                return;
            const int count = le::u16(payload.data());
            qsizetype at = 2;
            for (int i = 0; i < count && at < payload.size(); ++i) {
                std::optional<QString> value = readText(payload, at);
                if (!value)
                    break;
                m_pool.push_back(std::move(*value));
            }
            return;
        }
        case ActionPush:
            pushValues(payload);
            return;
        case ActionGetUrl: {
            qsizetype at = 0;
            const std::optional<QString> url = readText(payload, at);
            // Both texts lie in the record, so the stack is not touched. The target is sought only
            // after the URL was read, because readText leaves `at` where it was when it fails.
            const std::optional<QString> target = url ? readText(payload, at) : std::nullopt;
            // getURL into a level ("_level1") or a clip loads a movie; into a window ("_blank",
            // "_self", a frame's name as "" or "_top") it opens a page.
            if (url && target && !target->isEmpty() &&
                (isLevel(*target) || target->startsWith(u"_root") || !target->startsWith(u'_')))
                report({Value::Kind::Text, *url, 0});
            return;
        }
        case ActionGetUrl2: {
            const unsigned char flags = payload.isEmpty() ? 0 : std::uint8_t(payload[0]);
            // The target was pushed after the URL, so it comes off first. Both are popped even
            // when nothing is reported, to keep the model level with the movie's stack.
            const Value target = pop();
            const Value url = pop();
            if ((flags & (GetUrl2LoadsTarget | GetUrl2LoadsVariables)) != 0 ||
                (target.kind == Value::Kind::Text && isLevel(target.text)))
                report(url);
            return;
        }
        case ActionCallMethod: {
            const Value name = pop();
            pop(); // the object
            const std::optional<std::vector<Value>> args = arguments();
            if (args && !args->empty() && name.kind == Value::Kind::Text) {
                static const char16_t* const methods[] = {u"loadMovie",        u"loadMovieNum", u"loadVariables",
                                                          u"loadVariablesNum", u"loadSound",    u"load",
                                                          u"loadClip"};
                // The match is exact, letter case included, and the names in the list differ, so
                // one call reports its URL once at most.
                for (const char16_t* method : methods) {
                    if (name.text == QStringView(method))
                        report(args->front());
                }
            }
            // The call leaves a result. Without this entry, the ActionPop that discards it would
            // remove a value pushed earlier for something else.
            pushUnknown();
            return;
        }
        case ActionCallFunction: {
            const Value name = pop();
            const std::optional<std::vector<Value>> args = arguments();
            if (args && !args->empty() && name.kind == Value::Kind::Text) {
                static const char16_t* const functions[] = {u"loadMovie", u"loadMovieNum", u"loadVariables",
                                                            u"loadVariablesNum"};
                for (const char16_t* function : functions) {
                    if (name.text == QStringView(function))
                        report(args->front());
                }
            }
            pushUnknown();
            return;
        }
        case ActionNewObject:
            pop();
            // When the count is unknown the stack has just been emptied, and a pop from it gives
            // an unknown value anyway, so the new object needs no entry.
            if (arguments())
                pushUnknown();
            return;
        case ActionNewMethod:
            pop();
            pop();
            if (arguments())
                pushUnknown();
            return;
        case ActionGetVariable:
            pop();
            // Assignments are not recorded, so a variable reads as unknown even right after the
            // movie stored a constant in it.
            pushUnknown();
            return;
        case ActionGetMember:
            pop();
            pop();
            pushUnknown();
            return;
        case ActionSetVariable:
        case ActionDefineLocal:
            pop();
            pop();
            return;
        case ActionSetMember:
            pop();
            pop();
            pop();
            return;
        case ActionPop:
        case ActionDefineLocal2:
            pop();
            return;
        case ActionPushDuplicate:
            if (!m_stack.empty())
                push(m_stack.back());
            else
                pushUnknown();
            return;
        case ActionStackSwap: {
            Value a = pop();
            Value b = pop();
            push(std::move(a));
            push(std::move(b));
            return;
        }
        case ActionStoreRegister:
            return; // the value stays on the stack
        default:
            m_stack.clear(); // an effect the model does not follow, or a jump
            return;
        }
    }

    // One record can push several values, each a type byte followed by its data, and the last ends
    // on top. Data that stops short or an unknown type empties the model, since the values that
    // should lie on top are then lost.
    void pushValues(QByteArrayView payload) {
        qsizetype at = 0;
        const auto need = [&](qsizetype n) {
            return payload.size() - at >= n;
        };
        while (at < payload.size()) {
            const auto type = std::uint8_t(payload[at++]);
            switch (type) {
            case 0: { // text
                std::optional<QString> value = readText(payload, at);
                if (!value) {
                    m_stack.clear();
                    return;
                }
                push({Value::Kind::Text, std::move(*value), 0});
                break;
            }
            case 1:   // 32-bit float
            case 7: { // 32-bit integer
                if (!need(4)) {
                    m_stack.clear();
                    return;
                }
                const std::uint32_t bits = le::u32(payload.data() + at);
                at += 4;
                double number = 0;
                if (type == 7) {
                    // Read as signed: the bytes FF FF FF FF give -1, which arguments refuses as a
                    // count.
                    number = double(std::int32_t(bits));
                } else {
                    float f;
                    std::memcpy(&f, &bits, 4);
                    number = double(f);
                }
                push({Value::Kind::Number, {}, number});
                break;
            }
            case 2: // null
            case 3: // undefined
                pushUnknown();
                break;
            case 4: // register
            case 5: // boolean
                if (!need(1)) {
                    m_stack.clear();
                    return;
                }
                ++at;
                pushUnknown();
                break;
            case 6: { // double: two 32-bit halves, the high one first
                if (!need(8)) {
                    m_stack.clear();
                    return;
                }
                // Each half is little-endian in itself. 1.0 is 3FF00000 00000000 in hexadecimal,
                // stored as 00 00 F0 3F 00 00 00 00; the first four bytes become the upper 32
                // bits.
                const std::uint64_t bits =
                    std::uint64_t(le::u32(payload.data() + at)) << 32 | le::u32(payload.data() + at + 4);
                at += 8;
                double number;
                std::memcpy(&number, &bits, 8);
                push({Value::Kind::Number, {}, number});
                break;
            }
            case 8:   // constant, 8-bit index
            case 9: { // constant, 16-bit index
                const qsizetype size = type == 8 ? 1 : 2;
                if (!need(size)) {
                    m_stack.clear();
                    return;
                }
                const std::size_t index = size == 2 ? le::u16(payload.data() + at) : std::uint8_t(payload[at]);
                at += size;
                // An index beyond the pool still pushes an entry, so that the values around it
                // keep their places.
                if (index < m_pool.size())
                    push({Value::Kind::Text, m_pool[index], 0});
                else
                    pushUnknown();
                break;
            }
            default:
                m_stack.clear();
                return;
            }
        }
    }

    QByteArrayView m_bytes;
    bool m_latin;
    const std::function<void(const QString&)>& m_found;
    std::vector<Value> m_stack;
    std::vector<QString> m_pool;
};

} // namespace

void findLoadedFiles(QByteArrayView actions, int swfVersion, const std::function<void(const QString&)>& found) {
    ActionReader(actions, swfVersion, found).run();
}

} // namespace lancador
