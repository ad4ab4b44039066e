/*
 * Checks that an owner frees the components created under it in reverse order and finds them by
 * name whatever the case.
 */
#include <gtest/gtest.h>

#include "platform/Kiv_Components.h"

namespace kiv {
namespace {

TEST(Components, OwnerFreesOwnedComponentsLastFirst) {
  std::vector<std::string> freed;
  struct TTracked : TComponent {
    std::vector<std::string>* Log;
    TTracked(TComponent* Owner, std::vector<std::string>* L) : TComponent(Owner), Log(L) {}
    // The base part, which holds the name, is still alive here.
    ~TTracked() override { Log->push_back(GetName()); }
  };
  {
    TComponent root(nullptr);
    (new TTracked(&root, &freed))->SetName("A");
    (new TTracked(&root, &freed))->SetName("B");
    EXPECT_EQ(root.ComponentCount(), 2);
    EXPECT_EQ(root.FindComponent("b")->GetName(), "B");
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace kiv
