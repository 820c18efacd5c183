/*
 * Turns the text of a recipe into a scene tree, one instruction per line. Reading checks the file
 * and its encoding, then a compiler object handles the lines in order, keeping a stack of open
 * groups, a table of paints and the latest measured silhouette. Shapes are added under every node
 * of the innermost group, and a final pass gives all of them the same finish. Order matters: a
 * paint must come before the shapes that use it, and a crop before any tint or fit. The first bad
 * line ends the compilation with an exception, so no partial tree is returned.
 */
#include "main/recipes/Recipe.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "main/modelkit/Model.h"
#include "main/recipes/Log.h"
#include "main/recipes/RecipeShapes.h"
#include "main/recipes/RecipeText.h"
#include "platform/files/FileError.h"
#include "platform/json/Value.h"
#include "platform/scene/Geometry.h"

namespace qv {

namespace {

// Limits the nodes of one group level after multiplication by the enclosing groups, not the copies
// of a single instruction.
constexpr std::size_t maximumCopies = 500;
constexpr int maximumShapes = 4000;
constexpr int maximumRepeat = 64;
constexpr double radiansPerDegree = 0.017453292519943295;

using NodePtr = std::shared_ptr<scene::Node>;

// Both values are packed as 0xRRGGBB. A glow of 0 means that the shape's emission is left alone.
struct Paint {
    std::int64_t color = 0;
    std::int64_t glow = 0;
};

// Carries no data: the code that rejects a line doesn't know its number, so run() catches this and
// builds the full message.
struct Failure {};

// Good for one run, because levels, paints and the shape count are never reset. It borrows the
// name, photo and measuring function, which must outlive it.
class Compiler {
public:
    Compiler(std::string_view name, const std::optional<std::filesystem::path>& photo,
             const Recipe::Measure& measure)
        : name_(name), photo_(photo), measure_(measure), root_(scene::Node::make()) {
        // The root forms the bottom level, so shapes outside any group have a target too.
        levels_.push_back({root_});
    }

    NodePtr run(std::string_view text) {
        for (const auto& line : RecipeText::lines(text)) {
            try {
                handle(line.text);
            } catch (const Failure&) {
                throw RecipeError(std::string(name_) + ":" + std::to_string(line.number) +
                                  " invalid instruction " + std::string(line.text));
            }
        }
        // More than one level means a group was never ended. A text without a single shape is
        // refused as well, which covers an empty file.
        if (levels_.size() != 1 || shapeCount_ == 0)
            throw RecipeError("Incomplete recipe in " + std::string(name_));
        materialPass();
        return root_;
    }

private:
    static void require(bool condition) {
        if (!condition) throw Failure{};
    }

    void handle(std::string_view line) {
        const auto tokens = RecipeText::tokens(line);
        if (tokens.empty()) return;
        const std::string_view word = tokens.front();
        if (word == "paint" || word == "tint") return definePaint(word == "tint", tokens);

        // A shape word is followed by a paint name, so its numbers start at the third token; for
        // other words they start at the second. Paint and tint lines are handled earlier because
        // their arguments are names and hex digits.
        const bool shape = RecipeShapes::isShapeWord(word);
        std::vector<double> numbers;
        for (std::size_t i = shape ? 2 : 1; i < tokens.size(); ++i) {
            const auto value = RecipeText::number(tokens[i]);
            require(value.has_value());
            numbers.push_back(*value);
        }

        if (word == "crop") return crop(numbers);
        if (word == "end") return end(numbers);
        if (shape) return buildShape(word, tokens, numbers);
        // Any word not recognised so far arrives here and is rejected if it names no group.
        openGroup(word, numbers);
    }

    void definePaint(bool tinted, const std::vector<std::string_view>& tokens) {
        require(tokens.size() == 3 || tokens.size() == 4);
        const auto color = RecipeText::hexInteger(tokens[2]);
        require(tokens[2].size() == 6 && color.has_value());
        std::int64_t glow = 0;
        if (tokens.size() == 4) {
            const auto value = RecipeText::hexInteger(tokens[3]);
            require(value.has_value());
            glow = *value;
        }
        std::int64_t stored = *color;
        // The tint is worked out now from the current silhouette and stored, so a later crop
        // doesn't change paints already defined.
        if (tinted) {
            require(silhouette_.has_value());
            stored = silhouette_->tint(stored);
        }
        // Defining a name again replaces the paint for the shapes that follow.
        paints_.insert_or_assign(std::string(tokens[1]), Paint{stored, glow});
    }

    void crop(const std::vector<double>& v) {
        require(v.size() == 5 && v[0] > 0 && v[3] > 0 && v[4] > 0 && photo_.has_value());
        // Errors of measuring end the compilation as they are, not as a line failure.
        silhouette_ = measure_(*photo_, {v[0], v[1], v[2], v[3], v[4]});
    }

    void end(const std::vector<double>& v) {
        // The root's level can't be ended, so a surplus end fails here instead of emptying the
        // stack.
        require(v.empty() && levels_.size() >= 2);
        levels_.pop_back();
    }

    void buildShape(std::string_view word, const std::vector<std::string_view>& tokens,
                    const std::vector<double>& numbers) {
        require(tokens.size() >= 2);
        const auto paint = paints_.find(std::string(tokens[1]));
        require(paint != paints_.end());
        require(RecipeShapes::accepts(word, numbers));
        const Paint entry = paint->second;
        // Each target gets a shape built anew, and each counts towards the limit: under 500
        // copies, eight shape lines reach 4000 and a ninth fails.
        for (const auto& target : levels_.back()) {
            Model model;
            require(RecipeShapes::build(word, model, entry.color, numbers));
            if (entry.glow != 0) glow(*model.node(), entry.glow);
            ++shapeCount_;
            require(shapeCount_ <= maximumShapes);
            target->addChild(model.node());
        }
    }

    static void glow(scene::Node& node, std::int64_t color) {
        // Splits the packed colour into channels from 0 to 1; 0xFF8000 becomes 1, about 0.502 and
        // 0.
        const auto emission =
            scene::Color::sRGB(double(color >> 16) / 255, double((color >> 8) & 0xFF) / 255,
                               double(color & 0xFF) / 255);
        for (const auto& n : node.hierarchy()) {
            if (n.get() == &node || !n->geometry()) continue;
            if (auto material = n->geometry()->firstMaterial()) material->emission.set(emission);
        }
    }

    void openGroup(std::string_view word, const std::vector<double>& v) {
        // This reference points into the level stack, so it must not be used after the push at the
        // end, which may move the lists.
        const std::vector<NodePtr>& targets = levels_.back();
        double copies = 1;
        if (word == "pair" && v.empty())
            copies = 2;
        else if ((word == "around" && v.size() == 1) || (word == "row" && v.size() == 2))
            copies = v[0];
        // Checked before any node is made, and in floating point because the count hasn't been
        // validated yet. A row of 64 inside 7 targets gives 448 and passes; inside 8 it gives 512
        // and fails.
        require(copies * double(targets.size()) <= double(maximumCopies));

        // Sets the transform of copy k. Some of these functions capture locals by reference, so
        // they must not be kept beyond this call.
        std::function<void(scene::Node&, int)> place;
        int count = 1;
        if (word == "at" && (v.size() == 3 || v.size() == 6)) {
            place = [&](scene::Node& n, int) {
                n.setPosition({v[0], v[1], v[2]});
                if (v.size() == 6)
                    n.setEulerAngles({v[3] * radiansPerDegree, v[4] * radiansPerDegree,
                                      v[5] * radiansPerDegree});
            };
        } else if (word == "scale" && v.size() == 3 && v[0] > 0 && v[1] > 0 && v[2] > 0) {
            place = [&](scene::Node& n, int) { n.setScale({v[0], v[1], v[2]}); };
        } else if (word == "pair" && v.empty()) {
            count = 2;
            // Copy 0 stays as written and copy 1 is mirrored across x = 0.
            place = [](scene::Node& n, int k) {
                if (k == 1) n.setScale({-1, 1, 1});
            };
        } else if (word == "around" && v.size() == 1 && isRepeatCount(v[0])) {
            count = int(v[0]);
            place = [count](scene::Node& n, int k) {
                // Dividing by the count, not the count less one, keeps the last copy off the
                // first: four copies stand at 0°, 90°, 180° and 270°.
                n.setEulerAngles({0, 2 * std::numbers::pi * k / count, 0});
            };
        } else if (word == "row" && v.size() == 2 && isRepeatCount(v[0])) {
            count = int(v[0]);
            const double d = v[1];
            place = [count, d](scene::Node& n, int k) {
                // Centres the row on the origin: 4 copies at a distance of 2 stand at -3, -1, 1
                // and 3.
                n.setPosition({(k - (count - 1) / 2.0) * d, 0, 0});
            };
        } else if (word == "fit" && v.size() == 3) {
            // The first two numbers bound a band within 0 to 1, in rising order. The resulting
            // scale applies to x and z only, so heights stay as written.
            require(silhouette_.has_value() && 0 <= v[0] && v[0] < v[1] && v[1] <= 1 && v[2] > 0);
            const double s = silhouette_->fit(v[0], v[1], v[2]);
            printFit(v[0], v[1], s);
            place = [s](scene::Node& n, int) { n.setScale({s, 1, s}); };
        } else {
            throw Failure{};
        }

        std::vector<NodePtr> level;
        level.reserve(targets.size() * std::size_t(count));
        // Every open node receives its own set of copies, so nesting multiplies: a row of 4 inside
        // an around of 3 opens 12 nodes.
        for (const auto& target : targets) {
            for (int k = 0; k < count; ++k) {
                auto node = scene::Node::make();
                place(*node, k);
                target->addChild(node);
                level.push_back(std::move(node));
            }
        }
        levels_.push_back(std::move(level));
    }

    static bool isRepeatCount(double n) {
        // Must hold before the count is converted to int, since converting an out-of-range double
        // is undefined.
        return RecipeText::isWholeNumber(n) && n >= 1 && n <= maximumRepeat;
    }

    void printFit(double a, double b, double s) const {
        // The name is copied into a string because a view needn't end in the null character that
        // %s relies on.
        qCDebug(qvRecipes, "%s band %s %s width scale %.3f", std::string(name_).c_str(),
                json::doubleText(a).c_str(), json::doubleText(b).c_str(), s);
    }

    // Runs once the tree is complete and sets only lighting model, specular colour and shininess,
    // so paint colours and glows survive.
    void materialPass() {
        const auto specular = scene::Color::sRGB(0.2, 48.0 / 255, 57.0 / 255);
        for (const auto& node : root_->hierarchy()) {
            if (node == root_ || !node->geometry()) continue;
            if (auto material = node->geometry()->firstMaterial()) {
                material->lightingModel = scene::LightingModel::blinn;
                material->specular.set(specular);
                material->shininess = 0.38;
            }
        }
    }

    std::string_view name_;
    const std::optional<std::filesystem::path>& photo_;
    const Recipe::Measure& measure_;
    NodePtr root_;
    // The innermost group is last. Each entry lists all the nodes that the group opened, one per
    // copy.
    std::vector<std::vector<NodePtr>> levels_;
    std::unordered_map<std::string, Paint> paints_;
    std::optional<Silhouette> silhouette_;
    // Counts shapes as built, once per copy, not once per line.
    int shapeCount_ = 0;
};

}  // namespace

std::string Recipe::readText(const std::filesystem::path& path) {
    std::error_code ec;
    // With an error code this call doesn't throw. A status that can't be determined counts as not
    // existing in the next check, so it is reported as a missing file too.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw files::FileError(files::FileError::Code::noSuchFile, path);
    // A folder or a device is no recipe; reading a pipe could block forever.
    if (!std::filesystem::is_regular_file(status))
        throw files::FileError(files::FileError::Code::unknown, path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw files::FileError(errno == EACCES ? files::FileError::Code::noPermission
                                               : files::FileError::Code::unknown,
                               path);
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal; only a real read error sets the bad state.
    if (in.bad()) throw files::FileError(files::FileError::Code::unknown, path);
    if (!RecipeText::isValidUTF8(text))
        throw files::FileError(files::FileError::Code::inapplicableStringEncoding, path);
    return text;
}

std::shared_ptr<scene::Node> Recipe::compile(std::string_view text, std::string_view name,
                                             const std::optional<std::filesystem::path>& photo,
                                             const Measure& measure) {
    return Compiler(name, photo, measure).run(text);
}

std::shared_ptr<scene::Node> Recipe::build(const std::filesystem::path& recipe,
                                           const std::filesystem::path& photo,
                                           const Measure& measure) {
    // The text needs a local of its own because the compiler works on views into it. Messages
    // start with the file name without its folder.
    const std::string text = readText(recipe);
    return compile(text, recipe.filename().string(), photo, measure);
}

}  // namespace qv
