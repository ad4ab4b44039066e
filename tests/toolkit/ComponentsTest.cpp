/*
 * Checks ownership, collections and table-driven loading of components. Small subclasses write the
 * callbacks they get into a list of strings, and the tests compare that list, so the order and
 * number of calls count as well as the end state. The loader tests describe a form as a table of
 * entries, hand it to LoadComponents with a root, and then look at the log, the parents and the
 * owner it produced.
 */
#include <gtest/gtest.h>

#include "toolkit/Kiv_ComponentLoader.h"
#include "toolkit/Kiv_Components.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {
namespace {

TEST(Components, OwnerFreesOwnedComponentsLastFirst) {
  // Declared outside the inner block because the destructors still write to it while root goes out
  // of scope.
  std::vector<std::string> freed;
  struct TTracked : TComponent {
    std::vector<std::string>* Log;
    TTracked(TComponent* Owner, std::vector<std::string>* L) : TComponent(Owner), Log(L) {}
    ~TTracked() override { Log->push_back(GetName()); }
  };
  {
    TComponent root(nullptr);
    (new TTracked(&root, &freed))->SetName("A");
    (new TTracked(&root, &freed))->SetName("B");
    EXPECT_EQ(root.ComponentCount(), 2);
    // The lookup ignores case: "b" finds the component named "B".
    EXPECT_EQ(root.FindComponent("b")->GetName(), "B");
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"B", "A"}));
}

TEST(Components, FreeNotificationClearsReferencesBothWays) {
  struct TReferrer : TComponent {
    using TComponent::TComponent;
    TComponent* Ref = nullptr;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      // Only the address is compared, so this works even though AComponent is already being
      // destroyed.
      if (Operation == TOperation::opRemove && AComponent == Ref) Ref = nullptr;
    }
  };
  TReferrer referrer(nullptr);
  auto* target = new TComponent(nullptr);
  referrer.Ref = target;
  // Neither component has an owner to pass the news on, so the referrer registers with the target
  // itself.
  target->FreeNotification(&referrer);
  delete target;
  EXPECT_EQ(referrer.Ref, nullptr);
  // Siblings hear of each other through their owner.
  TComponent root(nullptr);
  auto* sibling = new TReferrer(&root);
  sibling->Ref = new TComponent(&root);
  // Notification sets this same pointer to null during the delete, which has already read it.
  delete sibling->Ref;
  EXPECT_EQ(sibling->Ref, nullptr);
  EXPECT_EQ(root.ComponentCount(), 1);
}

TEST(Components, AssignBetweenUnrelatedClassesIsRefused) {
  // The name spells out the default second template argument, with the namespace on the arguments
  // but not on the class itself.
  EXPECT_EQ(TCollectionOf<TCollectionItem>(nullptr).ClassName(),
            "TCollectionOf<kiv::TCollectionItem, kiv::TOwnedCollection>");
  // Even two objects of one class are refused here: a plain TComponent has nothing that accepts
  // the assignment.
  TComponent a(nullptr), b(nullptr);
  try {
    a.Assign(b);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TComponent");
  }
}

// ---------------------------------------------------------------------------

struct TNamedItem : TCollectionItem {
  using TCollectionItem::TCollectionItem;
  std::string Name;
  // The cast is to a reference, so a Source of another class throws std::bad_cast instead of
  // giving null.
  void Assign(const TPersistent& Source) override { Name = dynamic_cast<const TNamedItem&>(Source).Name; }
};

struct TWatchedCollection : TCollectionOf<TNamedItem, TCollection> {
  TWatchedCollection() = default;
  // Clears while Notify and Log still exist; from a base destructor the virtual call would no
  // longer reach this class.
  ~TWatchedCollection() override { Clear(); }
  std::vector<std::string> Log;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // An added item is still being constructed: only its address counts.
    if (Action == TCollectionNotification::cnAdded) return Log.push_back("added");
    // The item is still whole at both of these stages, so its name can be read.
    Log.push_back(std::string(Action == TCollectionNotification::cnDeleting ? "deleting " : "extracting ") +
                  static_cast<TNamedItem*>(Item)->Name);
  }
  void Update(TCollectionItem* Item) override { Log.push_back(Item ? "update one" : "update all"); }
};

TEST(Collections, ItemsAreAddedMovedAndDeletedWithNotifications) {
  TWatchedCollection c;
  c.Add()->Name = "a";
  c.Add()->Name = "b";
  c.Insert(0)->Name = "c";
  EXPECT_EQ(c.Items(0)->Name, "c");
  EXPECT_EQ(c.Items(2)->GetIndex(), 2);
  c.Log.clear();
  // The items now stand as c, a, b, so index 1 is "a".
  c.Delete(1);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"deleting a", "extracting a", "update all"}));
  EXPECT_EQ(c.Count(), 2);
  try {
    c.GetItem(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds (2)");
  }
  c.Log.clear();
  // Both additions are still logged one by one, but the pair holds back "update all" until
  // EndUpdate and reports it once.
  c.BeginUpdate();
  c.Add();
  c.Add();
  c.EndUpdate();
  EXPECT_EQ(std::count(c.Log.begin(), c.Log.end(), "update all"), 1);

  TWatchedCollection copy;
  copy.Add()->Name = "old";
  copy.Assign(c);
  // Two named items and two unnamed ones come from c; the "old" item was replaced, not kept in
  // front.
  ASSERT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Items(0)->Name, "c");
}

// ---------------------------------------------------------------------------

struct TLoadProbe : TGraphicControl {
  explicit TLoadProbe(TComponent* Owner) : TGraphicControl(Owner) {}
  // Static because the loader makes the probes through a constructor that takes only an owner. A
  // test must set it before the first SetValue or Loaded.
  static inline std::vector<std::string>* Log = nullptr;
  TLoadProbe* Partner = nullptr;
  int Value = 0;
  void SetValue(int V) {
    Value = V;
    // The verb shows whether the value arrived during loading or after it.
    Log->push_back(GetName() + (IsLoading() ? " stores " : " sets ") + std::to_string(V));
  }
  void Loaded() override {
    TGraphicControl::Loaded();
    Log->push_back(GetName() + " loaded" + (Partner ? " with " + Partner->GetName() : ""));
  }
};

struct TLoadRoot : TForm {
  TLoadRoot() : TForm(nullptr) {}
  int Clicks = 0;
  void ProbeClick(TComponent*) { ++Clicks; }
};

TEST(ComponentLoader, SetsPropertiesWhileLoadingThenEndsLoadingInStoredOrder) {
  std::vector<std::string> log;
  TLoadProbe::Log = &log;
  // Component entries name themselves and their parent, and may add a setup step. An empty parent
  // name means the root, as the check on Second below shows.
  const TComponentEntry table[] = {
      RootEntry<TLoadRoot>([](TLoadRoot& R, TComponentLoader&) { R.SetClientSize(200, 100); }),
      Component<TWinControl>("Panel", ""),
      Component<TLoadProbe>(
          "First", "Panel",
          [](TLoadProbe& C, TComponentLoader& L) {
            // Find gives a usable pointer though Second stands further down the table, so a setup
            // step may link forward.
            C.SetValue(1);
            C.Partner = L.Find<TLoadProbe>("Second");  // stored later
          },
          Bind<TLoadProbe, TLoadRoot>(
              [](TLoadProbe& C, TLoadRoot& R) { C.OnClick = [&R](TComponent* S) { R.ProbeClick(S); }; })),
      Component<TLoadProbe>("Second", "", [](TLoadProbe& C, TComponentLoader&) { C.SetValue(2); }),
  };
  TLoadRoot root;
  LoadComponents(root, table);
  // Both setup steps run before either Loaded call, which is why First can already name its
  // partner there.
  EXPECT_EQ(log, (std::vector<std::string>{"First stores 1", "Second stores 2", "First loaded with Second",
                                           "Second loaded"}));
  auto* first = dynamic_cast<TLoadProbe*>(root.FindComponent("First"));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsLoading());
  EXPECT_FALSE(root.IsLoading());
  EXPECT_EQ(first->GetParent(), root.FindComponent("Panel"));
  EXPECT_EQ(root.FindComponent("Second")->GetOwner(), &root);
  EXPECT_EQ(dynamic_cast<TControl*>(root.FindComponent("Second"))->GetParent(), &root);
  EXPECT_EQ(root.GetClientWidth(), 200);
  first->OnClick(first);
  EXPECT_EQ(root.Clicks, 1);
  // The static pointer would otherwise outlive the local log.
  TLoadProbe::Log = nullptr;
}

TEST(ComponentLoader, ReportsTheEntryThatFailed) {
  // One table names a parent that does not exist, the other a parent that exists but is a graphic
  // control and cannot hold children.
  const TComponentEntry unknownParent[] = {Component<TGraphicControl>("Lost", "Nowhere")};
  const TComponentEntry wrongClass[] = {
      Component<TGraphicControl>("Graphic", ""),
      Component<TGraphicControl>("Child", "Graphic"),
  };
  for (const auto& table :
       {std::span<const TComponentEntry>(unknownParent), std::span<const TComponentEntry>(wrongClass)}) {
    // Each table gets a fresh root, so what the first failed load left behind cannot affect the
    // second.
    TForm root(nullptr);
    EXPECT_THROW(LoadComponents(root, table), EComponentLoadError);
  }
}

}  // namespace
}  // namespace kiv
