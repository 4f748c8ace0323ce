/*
 * Checks what htmlToPlainText makes of HTML: tags vanish, character references become GBK bytes,
 * runs of blanks shrink to one, and br, block ends and table rows turn into CR LF breaks, with
 * none left at either end. One table holds each case as a name, an input and the exact text
 * expected. A single loop runs them through the function, so a new rule needs only a new row.
 */
#include "platform/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::platform {
namespace {

struct HtmlCase {
  const char* name;
  std::string html;
  std::string text;
};

TEST(HtmlTextTest, Cases) {
  // Numeric references work without a semicolon but named ones need it: "&#65;B" gives "AB", while
  // "x&amp y" stays as it is. Adjacent block ends count as one break, yet each br counts for
  // itself, so two of them leave an empty line.
  const HtmlCase cases[] = {
      {"plain", "hello", "hello"},
      {"empty", "", ""},
      {"tags removed", "<b>bold</b> and <i class=\"x\">it</i>", "bold and it"},
      {"address with &amp;", "<p>wss://relay.example:8443/ws?a=1&amp;b=2</p>",
       "wss://relay.example:8443/ws?a=1&b=2"},
      {"references", "&lt;a&gt; &quot;q&quot; &#39;s&#39; &#x4E2D;&#25991;", "<a> \"q\" 's' 中文"},
      {"numeric without semicolon", "&#65;B", "AB"},
      {"unknown reference stays", "a &bogus; b & c", "a &bogus; b & c"},
      {"named needs its semicolon", "x&amp y", "x&amp y"},
      {"reference GBK cannot hold", "a&#x0E01;b", "a?b"},
      {"bad code point", "a&#0;b&#xD800;c&#99999999;", "a?b?c?"},
      {"blanks collapse", "  a \t\r\n  b  ", "a b"},
      {"nbsp is kept", "a&nbsp;&nbsp;b", "a  b"},
      {"br", "a<br>b<br/>c<BR />d", "a\r\nb\r\nc\r\nd"},
      {"two br", "a<br><br>b", "a\r\n\r\nb"},
      {"blocks", "<div>a</div><div>b</div><p>c</p>", "a\r\nb\r\nc"},
      {"nested block ends are one break", "<div><p>a</p></div><div>b</div>", "a\r\nb"},
      {"blanks around breaks", "a <br> b", "a\r\nb"},
      {"ends trimmed", "<p></p><br> <div> a </div><br><br>", "a"},
      {"list", "<ul><li>one</li><li>two</li></ul>", "one\r\ntwo"},
      {"table", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2\r\n3"},
      {"script dropped", "a<script>document.write('<b>x</b>')</script>b", "ab"},
      {"script end tag case", "a<SCRIPT type=x>if (a</b) {}</Script >b", "ab"},
      {"style dropped", "<style>p { color: red }</style>text", "text"},
      {"unclosed script", "a<script>never", "a"},
      {"comment", "a<!-- <b>hidden</b> -->b", "ab"},
      {"doctype", "<!DOCTYPE html><html><body>x</body></html>", "x"},
      {"quoted '>' in attribute", "<a title=\"a>b\" href='c>d'>link</a>", "link"},
      {"quote inside an unquoted value", "<p class=x'y>Hello</p> world", "Hello\r\nworld"},
      {"quote inside a name", "<p data-x\"=1>a</p>b", "a\r\nb"},
      {"quoted value after blanks", "<a title = 'x>y' >link</a>", "link"},
      {"quoted value of an unquoted-looking tag", "<a href=x title='it''s'>l</a>", "l"},
      {"declaration ends at its first '>'", "<!x 'y>a", "a"},
      {"lone '<'", "1 < 2 <3", "1 < 2 <3"},
      {"pre keeps blanks", "<pre>a  b\nc</pre>", "a  b\r\nc"},
      {"chinese", "<p>记录</p><p>中文 文本</p>", "记录\r\n中文 文本"},
      // Second bytes of GBK characters in text and attributes stay as they are.
      {"trail bytes", "<p title=\"\x95\x5C\">\x81\x41\x95\x5C</p>", "\x81\x41\x95\x5C"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run names each failing row.
  for (const auto& c : cases)
    EXPECT_EQ(htmlToPlainText(c.html), c.text) << c.name;
}

}  // namespace
}  // namespace vantor::platform
