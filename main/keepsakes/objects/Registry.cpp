// The object builders in the order the routing tries them: a new builder is its own file and one
// row here (and its form's case in SubjectPixels).
#include "main/keepsakes/objects/Registry.h"

#include <algorithm>
#include <array>

#include "main/core/Labels.h"
#include "main/keepsakes/objects/Barge.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/CanModel.h"
#include "main/keepsakes/objects/CraftSculpture.h"
#include "main/keepsakes/objects/DishModel.h"
#include "main/keepsakes/objects/EverydayModels.h"
#include "main/keepsakes/objects/FoodSculpture.h"
#include "main/keepsakes/objects/PagodaModel.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/keepsakes/objects/StatueSculpture.h"
#include "main/keepsakes/objects/TowerModel.h"
#include "main/keepsakes/objects/TurnedObject.h"

namespace qv {

namespace {

using Form = SubjectPixels::Form;
using Seen = std::optional<Recognition>;

// An empty form means that the row saw nothing, so the routing goes on. Compare when(), where an
// empty form can still be a recognition.
Seen formOf(std::optional<Form> form) {
    if (!form) return std::nullopt;
    return Recognition{form, {}};
}

// Only `taken` decides whether there is a recognition. With true and no form the result is a
// Recognition whose form is empty, which the dish and turned profile rows rely on.
Seen when(bool taken, std::optional<Form> form) {
    if (!taken) return std::nullopt;
    return Recognition{form, {}};
}

// The dish signals of the photo's own evidence: a cut-out of tableware on a bowl or plate in a
// photo of tableware with a bowl, plate or cup, but no ice cream or drinking glass.
bool dishEvidence(const LabelScores& cut, const LabelScores& photo) {
    // A label the photo doesn't have counts as below the limit.
    const auto below = [&](std::string_view label, float limit) {
        const auto it = photo.find(label);
        return it == photo.end() || it->second < limit;
    };
    // The cut-out needs only weak scores because the photo must back them with strong ones.
    // Tableware 0.2 and bowl 0.15 in the cut-out, with tableware 0.5 and cup 0.4 in the photo,
    // pass unless ice cream or a drinking glass reaches its limit.
    return score(cut, labels::tableware) >= 0.12f &&
           std::max(score(cut, labels::bowl), score(cut, labels::plate)) >= 0.12f &&
           score(photo, labels::tableware) >= 0.35f &&
           std::max({score(photo, labels::bowl), score(photo, labels::plate),
                     score(photo, labels::cup)}) >= 0.35f &&
           below(labels::ice_cream, 0.35f) && below(labels::drinking_glass, 0.4f);
}

// Order is meaning here: where two tests would take the same cut-out, the earlier row gets it.
// Fields left out keep the defaults of ObjectBuilder, so a row without `recognizes` has a null
// test. The lambdas must stay without captures, or they no longer convert to the plain function
// pointers of the row.
std::vector<ObjectBuilder> table() {
    return {
        {.name = "bottles",
         .forms = {{Form::bottles, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 return when(c.subject.contains(labels::bottle), Form::bottles);
             },
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return BottleModel::make(p, t); },
         .orCarving = true},
        // The dish of the cut-out's labels; the dish path fits it and chooses round or square.
        {.name = "dish",
         .forms = {{Form::roundDish, true}, {Form::rectangularDish, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 const auto& s = c.subject;
                 // Recognized without a form: tableware alone isn't enough, and the shape is left
                 // to the dish path.
                 return when(s.contains(labels::tableware) &&
                                 (s.contains(labels::bowl) || s.contains(labels::plate)),
                             std::nullopt);
             },
         .dishPath = true,
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return DishModel::make(p, t); }},
        {.name = "can",
         .forms = {{Form::can, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 // This test reads the pixels as well as the labels. It stands before the everyday
                 // row, so a cut-out that both would accept becomes a can.
                 return when(CanModel::recognizes(c.pixels, c.subject), Form::can);
             },
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return CanModel::make(p, t); },
         .orCarving = true},
        // The everyday test also names the pagoda and the tower its fits measure; a figurine
        // labelled a statue that casts as one is the statue.
        {.name = "everyday",
         .forms = {{Form::stemware, true},
                   {Form::mug, true},
                   {Form::figurine, true},
                   {Form::building, true},
                   {Form::snack, true},
                   {Form::platter, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 const auto everyday = EverydayModels::classify(c.pixels, c.subject);
                 // The casting is fitted last, only for a figurine with the statue label. Its
                 // result serves as a yes or no and is not handed on, so the statue's make step
                 // starts from the pixels.
                 if (everyday == Form::figurine && c.subject.contains(labels::statue) &&
                     StatueSculpture::Casting::fit(c.pixels))
                     return formOf(Form::statue);
                 return formOf(everyday);
             },
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return EverydayModels::make(p, t); },
         .orCarving = true},
        {.name = "statue",
         .forms = {{Form::statue, false}},
         .make = [](const SubjectPixels& p, const gfx::Image&,
                    const std::any&) { return StatueSculpture::make(p); }},
        {.name = "pagoda",
         .forms = {{Form::pagoda, false}},
         .make =
             [](const SubjectPixels& p, const gfx::Image&, const std::any&) {
                 // The fit is made here from the pixels, as the everyday test passes on only the
                 // form. Without a fit the null result leads to the plain carving.
                 const auto pagoda = PagodaModel::fit(p);
                 return pagoda ? pagoda->make() : nullptr;
             },
         .orCarving = true},
        {.name = "tower",
         .forms = {{Form::tower, false}},
         .make =
             [](const SubjectPixels& p, const gfx::Image&, const std::any&) {
                 // Works like the pagoda: a fit that fails gives null, and `orCarving` turns that
                 // into the carving.
                 const auto tower = TowerModel::fit(p);
                 return tower ? tower->make() : nullptr;
             },
         .orCarving = true},
        // A clean profile of revolution stops the search: the dispatch turns it.
        {.name = "turned profile",
         .forms = {},
         .recognizes =
             [](const CutoutCues& c) {
                 // Only the existence of a profile matters here; the measured profile is dropped.
                 // The row has no make step and its recognition carries no form.
                 return when(turnedProfile(c.pixels).has_value(), std::nullopt);
             }},
        {.name = "barge",
         .forms = {{Form::barge, false}},
         .recognizes = [](const CutoutCues& c) -> Seen {
             // These labels include the scene's, so a watercraft named only there is enough to try
             // the fit. Without the label the fit is not run.
             if (!c.labels.contains(labels::watercraft)) return std::nullopt;
             auto barge = Barge::fit(c.pixels);
             if (!barge) return std::nullopt;
             // The fitted barge travels in the recognition, which spares the make step a second
             // fit.
             return Recognition{Form::barge, std::move(*barge)};
         },
         .make =
             [](const SubjectPixels& p, const gfx::Image&, const std::any& fit) {
                 // The pointer form of any_cast gives null instead of throwing when `fit` is empty
                 // or holds another type. A barge asked for without a recognition is then fitted
                 // afresh.
                 if (const auto* fitted = std::any_cast<Barge>(&fit)) return fitted->make();
                 const auto barge = Barge::fit(p);
                 return barge ? barge->make() : nullptr;
             }},
        {.name = "food",
         .forms = {{Form::nigiri, false}, {Form::sweets, false}, {Form::pastry, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 // Food is classified with the scene's labels too, unlike the everyday row, which
                 // uses the subject's alone.
                 return formOf(FoodSculpture::classify(c.pixels, c.labels));
             },
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return FoodSculpture::make(p, t); }},
        {.name = "craft",
         .forms = {{Form::teacup, true},
                   {Form::signboard, true},
                   {Form::glassPanel, true},
                   {Form::steamer, true},
                   {Form::griddle, true}},
         .recognizes =
             [](const CutoutCues& c) {
                 return formOf(CraftSculpture::classify(c.pixels, c.labels));
             },
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return CraftSculpture::make(p, t); }},
        // The dish once more, from the photo's evidence rather than the labels.
        {.name = "evidence dish",
         .forms = {},
         .recognizes =
             [](const CutoutCues& c) {
                 // Standing after the other tests, this weaker evidence gets only cut-outs that no
                 // earlier row settled. It has no forms of its own, so builderOf() leads to the
                 // dish row for both dish shapes.
                 return when(dishEvidence(c.scores, c.photoScores), std::nullopt);
             },
         .dishPath = true},
        // Made from a whole scenic photo, never from a cut-out's routing.
        {.name = "postcard",
         .forms = {{Form::postcard, true}},
         .make = [](const SubjectPixels& p, const gfx::Image& t,
                    const std::any&) { return PostcardModel::make(p, t); }},
    };
}

}  // namespace

const std::vector<ObjectBuilder>& objectBuilders() {
    // Built at the first call and not changed afterwards. builderOf() keeps pointers to these
    // rows, so the vector must not grow or be replaced later.
    static const std::vector<ObjectBuilder> builders = table();
    return builders;
}

const ObjectBuilder* builderOf(Form form) {
    // The index is filled once from the table. If two rows listed the same form, the later one
    // would silently win, which is why a form belongs to one row only.
    static const auto index = [] {
        std::array<const ObjectBuilder*, SubjectPixels::forms.size()> rows{};
        for (const ObjectBuilder& row : objectBuilders())
            for (const auto& made : row.forms) rows[std::size_t(made.form)] = &row;
        return rows;
    }();
    const auto i = std::size_t(form);
    // The check keeps a value outside the enum from reading past the array, and gives null for it.
    return i < index.size() ? index[i] : nullptr;
}

// The answer comes from the form's entry in its row, not from the row as a whole: the food row
// gives true for a pastry but false for nigiri.
bool usesPhotoTexture(std::optional<Form> form) {
    if (!form) return true;
    const ObjectBuilder* row = builderOf(*form);
    if (!row) return true;
    // The search can't miss, because the index took this row from the same list of forms. That is
    // why the result is used without comparing it to the end.
    const auto made = std::ranges::find(row->forms, *form, &ObjectBuilder::Made::form);
    return made->photoTexture;
}

}  // namespace qv
