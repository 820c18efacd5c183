/*
 * Writes and strictly reads the text of URLs and form bodies. parseURL cuts off the scheme, hands
 * the authority to readAuthority and the remainder to readPathQueryFragment, which
 * parseRequestTarget also uses; one bad character makes the whole parse give nothing. The path,
 * query and fragment are checked but stay encoded, so queryItems can split a query at its raw
 * separators before percentDecode runs on each name and value. The functions share no state.
 */
#include <curl/curl.h>

#include <cctype>
#include <memory>

#include "platform/http/Http.h"

namespace qv::http {

namespace {

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(unsigned char c) {
    return std::string_view("!$&'()*+,;=").find(char(c)) != std::string_view::npos;
}
bool isHex(unsigned char c) {
    return std::isxdigit(c) != 0;
}
// Expects a character that passed isHex. Setting bit 0x20 folds upper case to lower: 'F' becomes
// 'f', giving 5 + 10 = 15.
int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Whether every character is a URL character of its part (`extra` beyond unreserved and
// sub-delimiters) and every "%" starts a two-digit escape.
bool isEncoded(std::string_view text, std::string_view extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Two characters must follow the "%": in "%4" the size is 2, which i + 2 already
            // reaches, so the text is refused.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) &&
                   extra.find(char(c)) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Path, query and fragment of what follows the authority (or of a request target).
bool readPathQueryFragment(std::string_view rest, URLParts& parts) {
    // The fragment is cut off first because it may hold a "?": "/a#b?c" has the fragment "b?c" and
    // no query. A bare "#" gives an empty fragment, not a missing one.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
        if (!isEncoded(*parts.fragment, ":@/?")) return false;
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
        if (!isEncoded(*parts.query, ":@/?")) return false;
    }
    parts.path = std::string(rest);
    return isEncoded(parts.path, ":@/");
}

bool readAuthority(std::string_view authority, URLParts& parts) {
    // User info is checked and then dropped, as URLParts has no place for it. The last "@" is the
    // border, so an earlier one lands in the user info and is refused.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        if (!isEncoded(authority.substr(0, at), ":")) return false;
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority, port;
    // An address in brackets holds colons of its own, so the port is looked for only after the
    // "]": "[::1]:8080" gives the host "[::1]", brackets kept, and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
        if (!isEncoded(host.substr(1, host.size() - 2), ":")) return false;
    } else {
        if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (!isEncoded(host, "")) return false;
    }
    // A colon with nothing after it leaves the port unset.
    if (!port.empty()) {
        std::uint32_t value = 0;
        for (const char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + std::uint32_t(c - '0');
            // Tested at each digit, so value never exceeds 655359 and can't wrap, however many
            // digits come.
            if (value > 65535) return false;
        }
        parts.port = std::uint16_t(value);
    }
    parts.host = lowered(host);
    return true;
}

}  // namespace

std::string escape(std::string_view text) {
    // The handle argument has been ignored since libcurl 7.82.
    const std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), int(text.size())), curl_free);
    // libcurl allocated the text; the return copies it into a string before curl_free releases it.
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each pair leaves at least its "=" in out, so an empty out means the first pair. {"q", "a
        // b"} and {"x", "1&2"} give "q=a%20b&x=1%262".
        if (!out.empty()) out += '&';
        out += escape(name);
        out += '=';
        out += escape(value);
    }
    return out;
}

std::optional<URLParts> parseURL(std::string_view text) {
    URLParts parts;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    for (const char c : text.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    parts.scheme = lowered(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto end = rest.find_first_of("/?#");
        if (!readAuthority(rest.substr(0, end), parts)) return std::nullopt;
        // substr would throw for npos, so a URL that ends with its authority gets an empty
        // remainder instead.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (!readPathQueryFragment(rest, parts)) return std::nullopt;
    return parts;
}

std::optional<URLParts> parseRequestTarget(std::string_view target) {
    // A leading "//" would open an authority in a URL reference, so it is not taken as a path.
    if (!target.starts_with('/') || target.starts_with("//")) return std::nullopt;
    URLParts parts;
    if (!readPathQueryFragment(target, parts)) return std::nullopt;
    return parts;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        // For "%C3" this is 12 << 4 | 3 = 195. The result is raw bytes and may hold zeros or
        // separators.
        out += char(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

// Splitting comes before decoding, so an escaped "&" stays in its value: "a=1%262&b" gives a with
// "1&2", and b without a value.
std::vector<QueryItem> queryItems(std::string_view query) {
    std::vector<QueryItem> items;
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        // Only the first "=" splits, so "a=b=c" has the value "b=c".
        const auto equals = piece.find('=');
        auto name = percentDecode(piece.substr(0, equals));
        std::optional<std::string> value;
        bool good = name.has_value();
        if (equals != std::string_view::npos) {
            value = percentDecode(piece.substr(equals + 1));
            good = good && value.has_value();
        }
        if (good) items.push_back({std::move(*name), std::move(value)});
        // Tested after the piece is handled, so the last one counts too; an empty query therefore
        // gives one item with an empty name.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

}  // namespace qv::http
