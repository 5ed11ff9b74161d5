// The WHATWG basic URL parser, reduced to absolute addresses without a base.
#include "app_update/update_url.h"

#include <array>
#include <charconv>
#include <vector>

namespace velmor::app_update {
namespace {

struct SpecialScheme {
  std::string_view name;
  std::uint16_t default_port;
};

// Only these schemes get an authority, and so a host, in parse_url. Names are in lower case
// because the scheme is lower-cased before the lookup.
constexpr std::array<SpecialScheme, 5> kAuthoritySchemes{
    {{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Requires is_hex(c); 'f' and 'F' both give 15.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return to_lower(c) - 'a' + 10;
}

// Leading and trailing C0 controls and blanks go; tabs and line breaks go everywhere.
std::string clean_input(std::string_view input) {
  // Both ends move inward and stop when they meet, so input made only of blanks yields an empty
  // string, which parse_url then refuses for having no colon.
  size_t begin = 0;
  size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  for (char c : input.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// Writes "%" and two upper-case digits: a blank becomes "%20". The parameter is unsigned so that
// the shift stays within the sixteen digits of the table.
void percent_encode_byte(std::string& out, unsigned char c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// "%" is in none of these four sets, so an escape already present passes through unchanged instead
// of becoming "%25".
bool in_path_set(unsigned char c) {
  return c < 0x21 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
         c == '`' || c == '{' || c == '}';
}
// The separators "/", ":" and "@" are included so that a user name or password written back by
// url_text cannot be taken for the end of its part. The range covers "[", "\", "]" and "^".
bool in_userinfo_set(unsigned char c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}
bool in_query_set(unsigned char c) {
  return c < 0x21 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
}
// "#" is allowed here, since a fragment runs to the end of the address and a second "#" ends
// nothing.
bool in_fragment_set(unsigned char c) {
  return c < 0x21 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`';
}

template <class Pred>
std::string encode(std::string_view text, Pred in_set) {
  std::string out;
  // Works byte by byte, so a UTF-8 character becomes one escape per byte: "é" turns into "%C3%A9".
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_set(c)) {
      percent_encode_byte(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hexadecimal escape such as "%4" or "%zz" is copied as it stands.
    // Decoding runs once: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Applied after decoding. "%" is in the list, so a host escaped twice, or with a broken escape, is
// refused rather than decoded again.
bool forbidden_domain_char(unsigned char c) {
  return c <= 0x20 || c == 0x7F || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' ||
         c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' ||
         c == '|';
}

// One IPv4 part: decimal, 0x-hexadecimal or 0-octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  // The prefix picks the base: "0x1F" is 31, "010" is 8 and "10" is 10. A lone "0" is too short
  // for a prefix and is read as decimal.
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  // Nothing after the prefix, as in "0x", counts as zero.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (base == 16 && is_hex(c)) digit = hex_value(c);
    if (base == 10 && is_digit(c)) digit = c - '0';
    if (base == 8 && c >= '0' && c <= '7') digit = c - '0';
    // A digit outside the base refuses the part, so "08" is no number: the leading zero has made
    // it octal.
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Holding the value at 2^32 keeps a very long run of digits from wrapping round to a small
    // number that would pass the range checks in parse_ipv4.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate: too large either way
  }
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    // For the last part `at` is npos and the count is huge; substr cuts it to what is left. There
    // is always at least one part, so callers may use back() even for empty text.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A host whose last label is a number is an IPv4 address and must parse as one.
bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  // One trailing dot is ignored, so "1.2.3.4." is judged by its "4". An empty text has only the
  // one empty part and is not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Decimal digits are enough here even if they are bad octal: "a.08" counts as numeric and is
  // then refused by parse_ipv4 instead of passing as a name.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  // Every part but the last stands for one byte.
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const size_t rest_bits = 8 * (5 - numbers.size());
  // Also catches the saturated value from ipv4_number, since 2^32 is too large even for a single
  // part.
  if (numbers.back() >= (1ull << rest_bits)) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.empty()) return std::nullopt;
  if (input.front() == '[') {
    // Brackets must close at the very end and hold something, so "[]" is refused.
    if (input.back() != ']' || input.size() < 3) return std::nullopt;
    std::string out = "[";
    for (char c : input.substr(1, input.size() - 2)) {
      if (!is_hex(c) && c != ':' && c != '.') return std::nullopt;
      out += to_lower(c);
    }
    return out + "]";
  }
  // Decoding comes before the character checks and lower-casing, so "%45xample.com" and
  // "example.com" are the same host, while "%2F" becomes "/" and is refused.
  const std::string decoded = percent_decode(input);
  std::string host;
  for (char ch : decoded) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) return std::nullopt;  // would need IDNA
    if (forbidden_domain_char(c)) return std::nullopt;
    host += to_lower(ch);
  }
  if (host.empty()) return std::nullopt;
  if (ends_in_number(host)) return parse_ipv4(host);
  return host;
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  if (s.size() == 2) return s == "..";
  // Four characters mean one plain and one escaped dot, in either order, so both split points are
  // tried. Six mean two escaped dots.
  if (s.size() == 4) {  // ".%2e" or "%2e."
    return (is_single_dot(s.substr(0, 1)) && is_single_dot(s.substr(1))) ||
           (is_single_dot(s.substr(0, 3)) && is_single_dot(s.substr(3)));
  }
  if (s.size() == 6) return is_single_dot(s.substr(0, 3)) && is_single_dot(s.substr(3));
  return false;
}

// Takes the path without its leading slash and puts one before each segment. "a/../b" gives "/b",
// and empty input is one empty segment, giving "/". Dot segments are resolved here, so the
// endpoint's path check sees the final path.
std::string parse_path(std::string_view input) {
  std::vector<std::string> segments;
  size_t start = 0;
  while (true) {
    // A backslash separates segments just as a slash does, and is written back as a slash.
    size_t end = input.find_first_of("/\\", start);
    const bool last = end == std::string_view::npos;
    const std::string_view segment = input.substr(start, last ? end : end - start);
    if (is_double_dot(segment)) {
      // ".." at the root has nothing to remove and is ignored: "../../x" gives "/x".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end leaves an empty one so that the result still names a folder:
      // "a/b/.." gives "/a/".
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(encode(segment, in_path_set));
    }
    if (last) break;
    start = end + 1;
  }
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

struct Authority {
  std::string username;
  std::optional<std::string> password;
  std::string host;
  std::optional<std::uint16_t> port;
};

std::optional<Authority> parse_authority(std::string_view text, std::uint16_t default_port) {
  Authority out;
  std::string_view host_port = text;
  // The last "@" starts the host. In "a@b@host" the user name is "a@b", written "a%40b", and the
  // host is "host"; splitting at the first would put "b@" into the host.
  if (const size_t at = text.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = text.substr(0, at);
    host_port = text.substr(at + 1);
    // Only the first colon separates the two; later ones belong to the password and are escaped.
    // Without a colon the password stays unset, which differs from an empty one.
    const size_t colon = userinfo.find(':');
    out.username = encode(userinfo.substr(0, colon), in_userinfo_set);
    if (colon != std::string_view::npos) {
      out.password = encode(userinfo.substr(colon + 1), in_userinfo_set);
    }
  }
  std::string_view host_text = host_port;
  const size_t bracket = host_port.rfind(']');
  const size_t colon = host_port.rfind(':');
  // A colon before the closing bracket is part of an IPv6 address: "[::1]" has no port,
  // "[::1]:8443" has one.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host_text = host_port.substr(0, colon);
    const std::string_view port_text = host_port.substr(colon + 1);
    if (!port_text.empty()) {
      unsigned value = 0;
      auto [end, ec] =
          std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
      // All of the text must be consumed, so "80a" fails. Signs fail too, as from_chars reads none
      // into an unsigned value. "host:" with nothing after the colon is accepted as having no
      // port.
      if (ec != std::errc() || end != port_text.data() + port_text.size() || value > 65535) {
        return std::nullopt;
      }
      if (value != default_port) out.port = static_cast<std::uint16_t>(value);
    }
  }
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  out.host = std::move(*host);
  return out;
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view raw) {
  const std::string input = clean_input(raw);
  const size_t colon = input.find(':');
  // Refuses text with no scheme, such as "host/path"; there is no base address to resolve it
  // against.
  if (colon == std::string::npos || colon == 0 || !is_alpha(input[0])) return std::nullopt;
  ParsedUrl url;
  for (char c : std::string_view(input).substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    url.scheme += to_lower(c);
  }
  std::string_view rest = std::string_view(input).substr(colon + 1);
  const SpecialScheme* special = nullptr;
  for (const auto& s : kAuthoritySchemes) {
    if (s.name == url.scheme) special = &s;
  }
  if (special == nullptr) {
    // `host` stays empty here, so is_trusted_https refuses such an address and url_text writes it
    // back without "//".
    url.path = std::string(rest);  // opaque: only schemes with an authority are ever accepted
    return url;
  }
  const size_t after_slashes = rest.find_first_not_of("/\\");
  rest = after_slashes == std::string_view::npos ? std::string_view() : rest.substr(after_slashes);
  const size_t authority_end = rest.find_first_of("/\\?#");
  auto authority = parse_authority(rest.substr(0, authority_end), special->default_port);
  if (!authority) return std::nullopt;
  url.username = std::move(authority->username);
  url.password = std::move(authority->password);
  url.host = std::move(authority->host);
  url.port = authority->port;
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  // The fragment must be taken off before the query is sought: in "/a#b?c" the "?" belongs to the
  // fragment, and there is no query.
  const size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = encode(rest.substr(hash + 1), in_fragment_set);
    rest = rest.substr(0, hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    // A bare "?" gives a present but empty query, which url_text writes back as "?".
    url.query = encode(rest.substr(question + 1), in_query_set);
    rest = rest.substr(0, question);
  }
  // Removes just one slash, because parse_path adds one per segment. "//x" keeps its empty first
  // segment and comes out as "//x".
  if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  url.path = parse_path(rest);
  return url;
}

// Joins the parts as they are, with no escaping; parse_url has already encoded them.
std::string url_text(const ParsedUrl& url) {
  if (url.host.empty()) return url.scheme + ":" + url.path;
  std::string out = url.scheme + "://";
  if (!url.username.empty() || url.password) {
    out += url.username;
    if (url.password) out += ":" + *url.password;
    out += "@";
  }
  out += url.host;
  if (url.port) out += ":" + std::to_string(*url.port);
  out += url.path;
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

}  // namespace velmor::app_update
