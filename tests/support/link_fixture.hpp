// A small workspace whose notes link to each other by title, name and path,
// shared by the graph and the link query tests. Note order (category, then
// name): Projects/plan.md, Root.md, x/a.md, y/b.md, z/crlf.md.
#pragma once

#include "vault_fixture.hpp"

namespace kestro::test {

class LinkFixture : public VaultTest {
 protected:
  void SetUp() override {
    VaultTest::SetUp();
    note("Projects/plan.md",
         "---\ntitle: Plan\ntags:\n- ideas\n---\n\n"
         "Body #ideas #2024 #q3 (#x) #a.b #later,\n"
         "[[Same]] [[same]] [[Plan]] [[Nobody]]\n");
    note("Root.md", "---\ntitle: \xC3\x89t\xC3\xA9\n---\n\n[[y/b]] [[PLAN|the plan]]\n");
    note("x/a.md", "---\ntitle: Same\n---\n\n```js\n#hidden [[Projects/plan.md]]\n~~~\n");
    note("y/b.md",
         "---\ntitle: Same\n---\n\n"
         "[[ projects/PLAN ]] [[a]b]] [[ ]] [[\xC3\x89t\xC3\xA9]] [[unclosed");
    note("z/crlf.md", "line one\r\n[[Plan]] here\r\n");
  }
};

}  // namespace kestro::test
