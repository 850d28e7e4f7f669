/*
 * Turns the bytes of a station exchange file into typed lines, checks timetable digits and quotes
 * text for writing. read hands libcsv one physical line at a time; the callbacks gather fields and
 * finished rows in one shared Collect. Once the parser is done, the rows are sorted into kinds by
 * their leading fields. A failed read leaves the caller's line list untouched.
 */
#include "exchange/StationCsv.h"

#include <csv.h>
#include <cstring>

namespace stationcsv {

namespace {

// fields is the row being built; rows and rowLines grow together, so one index serves both.
struct Collect {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
    std::vector<int32_t> rowLines;
    int32_t line = 0;
};

void onField(void* s, size_t n, void* data) {
    auto* c = static_cast<Collect*>(data);
    if (c->fields.size() >= kMaxFields) return; // extra fields are ignored
    const char* b = static_cast<const char*>(s);
    // A field is cut at 255 bytes, which still leaves room for the 144 digits of a timetable.
    c->fields.emplace_back(b ? b : "", b ? std::min(n, kMaxFieldBytes) : 0);
}

void onRow(int, void* data) {
    auto* c = static_cast<Collect*>(data);
    c->rows.push_back(std::move(c->fields));
    // A quoted field may span lines; the number kept is that of the line on which the row ended.
    c->rowLines.push_back(c->line);
    c->fields.clear();
}

// Spaces may stand around the number: " 12 " reads as 12, while "1 2" and the empty text fail. On
// failure *out is left alone.
bool toInt(const std::string& s, int64_t* out) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == ' ') break;
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Stops long before int64 can overflow, yet lets the whole int32 range through.
        if (v > 4000000000LL) return false;
    }
    for (; i < s.size(); ++i)
        if (s[i] != ' ') return false;
    *out = neg ? -v : v;
    return true;
}

} // namespace

bool timetable(const std::string& digits, int8_t out[144]) {
    if (digits.size() != 144) return false;
    for (size_t i = 0; i < 144; ++i) {
        const char c = digits[i];
        // A slot holds code 0..4; 8 and 9 are codes 0 and 1 with the mark bit.
        if (!((c >= '0' && c <= '4') || c == '8' || c == '9')) return false;
        out[i] = static_cast<int8_t>(c - '0');
    }
    return true;
}

bool read(const std::vector<char>& bytes, std::vector<Line>* out, size_t* otherLines, std::string* error) {
    *otherLines = 0;
    if (bytes.size() > kMaxFileBytes) {
        *error = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    csv_parser p;
    if (csv_init(&p, CSV_APPEND_NULL) != 0) {
        *error = "out of memory";
        return false;
    }
    Collect c;
    // Feed physical lines one at a time so that each row knows its line and
    // no line can be longer than the limit.
    const char* s = bytes.data();
    const char* end = s + bytes.size();
    int32_t lineNo = 0;
    while (s < end) {
        const char* e = s;
        while (e < end && *e != '\n' && *e != '\r')
            ++e;
        ++lineNo;
        if (static_cast<size_t>(e - s) > kMaxLineBytes) {
            csv_free(&p);
            *error = "line " + std::to_string(lineNo) + " is longer than " + std::to_string(kMaxLineBytes) +
                     " bytes";
            return false;
        }
        // Set before parsing, because onRow reads it during the csv_parse call.
        c.line = lineNo;
        const char* next = e;
        // CR, LF and CR LF each count as one line end.
        if (next < end && *next == '\r') ++next;
        if (next < end && *next == '\n') ++next;
        if (csv_parse(&p, s, static_cast<size_t>(next - s), onField, onRow, &c) !=
            static_cast<size_t>(next - s)) {
            csv_free(&p);
            *error = std::string("line ") + std::to_string(lineNo) + ": " + csv_strerror(csv_error(&p));
            return false;
        }
        s = next;
    }
    // Delivers a last row that has no line end; c.line still holds its number.
    csv_fini(&p, onField, onRow, &c);
    csv_free(&p);
    std::vector<Line> lines;
    for (size_t r = 0; r < c.rows.size(); ++r) {
        const std::vector<std::string>& f = c.rows[r];
        // Fields past the end of a short row read as empty, so the tests below need no size
        // checks.
        auto at = [&](size_t i) -> const std::string& {
            static const std::string none;
            return i < f.size() ? f[i] : none;
        };
        Line l;
        l.lineNo = c.rowLines[r];
        size_t first = 0, n = 0;
        if (at(0) == "ST" || at(0) == "YD") {
            l.kind = at(0) == "ST" ? Kind::Station : Kind::Yard;
            l.name = at(1);
            first = 2;
            n = 2;
        } else if (at(0).empty() && at(1) == "SB") {
            l.kind = Kind::Building;
            first = 2;
            n = 2;
        } else if (at(0).empty() && at(1) == "PF") {
            l.kind = Kind::Platform;
            l.digits = at(2);
        } else if (at(0).empty() && at(1).empty() && at(2) == "FB") {
            l.kind = Kind::Piece;
            first = 3;
            n = 6;
        } else {
            ++*otherLines;
            continue;
        }
        // A missing or unreadable number clears numbersOk and leaves 0 in v; the line itself is
        // kept.
        for (size_t i = 0; i < n; ++i)
            if (!toInt(at(first + i), &l.v[i])) l.numbersOk = false;
        lines.push_back(std::move(l));
    }
    *out = std::move(lines);
    return true;
}

std::string field(const std::string& s) {
    // Outer spaces need quotes because the CSV parser strips them from unquoted fields. Emptiness
    // is tested first, as front and back need a character.
    if (s.find_first_of(",\"\r\n") == std::string::npos &&
        (s.empty() || (s.front() != ' ' && s.back() != ' ')))
        return s;
    std::string q = "\"";
    for (char ch : s) {
        // A quote inside the text is doubled: a"b is written as "a""b".
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

} // namespace stationcsv
