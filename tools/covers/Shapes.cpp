/*
 * Turns a JSON shape entry into a pixel box and a function giving the coverage of a pixel.
 * readShape finds the kind, numbers checks and scales its values, and one of the builders makes
 * the Shape, so the builders work in pixels throughout. Hard-edged shapes supply an inside test
 * that sampled turns into coverage; glow computes its coverage directly. The functions capture
 * their data by value, because they are called after the builder has returned.
 */
#include "tools/covers/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Point {
    double x = 0, y = 0;
};

// Sixteen points give coverage in steps of 1/16. They sit at 0.125, 0.375, 0.625 and 0.875 of the
// pixel each way, so a pixel with four points inside gets 0.25.
constexpr int kSamples = 4;

// Coverage of a hard-edged shape: the share of a 4 x 4 grid of points in the pixel that lie inside.
template <class Inside>
Coverage sampled(Inside inside) {
    return [inside](int x, int y) {
        int hits = 0;
        for (int row = 0; row < kSamples; ++row)
            for (int column = 0; column < kSamples; ++column)
                hits += inside(x + (column + 0.5) / kSamples, y + (row + 0.5) / kSamples) ? 1 : 0;
        return float(hits) / float(kSamples * kSamples);
    };
}

// Rounds outwards and adds a pixel of margin: 10.4 to 20.2 becomes 9 to 22, end exclusive. Too
// large a box only costs time, as coverage is 0 outside the shape.
PixelBox boxAround(double left, double top, double right, double bottom) {
    return {int(std::floor(left)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1,
            int(std::ceil(bottom)) + 1};
}

bool insideEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

Shape rect(const std::vector<double>& v, double radius) {
    const double left = v[0], top = v[1], right = v[0] + v[2], bottom = v[1] + v[3];
    // Half the shorter side is the limit: a 100 x 40 rectangle with radius 30 gets 20, and its
    // short ends become half circles.
    radius = std::clamp(radius, 0.0, std::min(v[2], v[3]) / 2);
    return {boxAround(left, top, right, bottom), sampled([=](double x, double y) {
                if (x < left || x > right || y < top || y > bottom)
                    return false;
                // Finds the nearest point of the rectangle shrunk by the radius; the point is
                // inside when no farther off than the radius. With the corner at (0, 0) and radius
                // 10, (3, 3) is 98 in squared distance from (10, 10) and inside, while (1, 1) is
                // 162 and outside. With radius 0 the distance is 0, so the whole rectangle counts.
                const double cx = std::clamp(x, left + radius, right - radius);
                const double cy = std::clamp(y, top + radius, bottom - radius);
                return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            })};
}

Shape ring(double cx, double cy, double rx, double ry, double thickness) {
    // The thickness is taken inwards from the outer radii. When it uses up either one, there is no
    // hole and the ellipse is solid, which also keeps a zero radius out of the inner division.
    const double innerX = std::max(rx - thickness, 0.0), innerY = std::max(ry - thickness, 0.0);
    return {boxAround(cx - rx, cy - ry, cx + rx, cy + ry), sampled([=](double x, double y) {
                return insideEllipse(x, y, cx, cy, rx, ry) &&
                       (innerX <= 0 || innerY <= 0 || !insideEllipse(x, y, cx, cy, innerX, innerY));
            })};
}

// Needs at least one point; readShape and line pass three or more.
Shape polygon(std::vector<Point> points) {
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    return {boxAround(left, top, right, bottom), sampled([points = std::move(points)](double x, double y) {
                // Even-odd rule: count the edges a ray to the right crosses.
                bool inside = false;
                // `j` trails `i` and starts at the last point, which closes the outline.
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const Point& a = points[i];
                    const Point& b = points[j];
                    // The first test treats a point on the ray as lying above it on both of its
                    // edges, so a shared corner isn't counted twice. It also skips level edges, so
                    // the division never meets a zero height.
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                        inside = !inside;
                }
                return inside;
            })};
}

Shape line(Point from, Point to, double width) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Without a length there is no direction to widen; three equal points make a shape that covers
    // nothing.
    if (length <= 0)
        return polygon({from, from, from});
    // Half the width at right angles to the line: from (0, 10) to (50, 10) with width 4 it is (0,
    // 2), so the corners lie at y 12 and 8. The ends are cut square at the two points.
    const double nx = -(to.y - from.y) / length * width / 2, ny = (to.x - from.x) / length * width / 2;
    return polygon({{from.x + nx, from.y + ny},
                    {to.x + nx, to.y + ny},
                    {to.x - nx, to.y - ny},
                    {from.x - nx, from.y - ny}});
}

Shape wave(double baseline, double amplitude, double wavelength, double phase) {
    const double top = baseline - std::abs(amplitude);
    // The box runs far past the right and bottom edges and depends on Canvas::paint to clip it.
    // Only the top is tight, at the crest of the curve.
    return {{-1, int(std::floor(top)) - 1, 1 << 16, 1 << 16}, sampled([=](double x, double y) {
                return y >= baseline + amplitude * std::sin(2 * std::numbers::pi * (x / wavelength + phase));
            })};
}

Shape glow(double cx, double cy, double r) {
    return {boxAround(cx - r, cy - r, cx + r, cy + r), [=](int x, int y) {
                // Measured once at the pixel's centre, since a smooth fade has no edge to sample.
                // Squaring gives 1 at the centre, 0.25 halfway out and 0 at r.
                const double falloff = 1.0 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                return falloff <= 0 ? 0.0f : float(falloff * falloff);
            }};
}

// The numbers of `key`, in pixels, when there are exactly `count` of them (any even count of at least
// six for a polygon, `count` 0).
std::optional<std::vector<double>> numbers(const nlohmann::json& entry, const char* key, size_t count,
                                           double scale) {
    // The key must exist, as a const JSON object can't be indexed by a missing one; readShape
    // checks that first.
    const auto& list = entry[key];
    if (!list.is_array())
        return std::nullopt;
    if (count ? list.size() != count : list.size() < 6 || list.size() % 2 != 0)
        return std::nullopt;
    std::vector<double> values;
    for (const auto& value : list) {
        if (!value.is_number())
            return std::nullopt;
        values.push_back(value.get<double>() * scale);
    }
    return values;
}

} // namespace

std::optional<Shape> readShape(const nlohmann::json& entry, double scale, std::string& problem) {
    if (!entry.is_object()) {
        problem = "a shape must be an object";
        return std::nullopt;
    }
    const struct {
        const char* key;
        size_t count;
    } kinds[] = {{"rect", 4},    {"circle", 3}, {"ellipse", 4}, {"ring", 5},
                 {"polygon", 0}, {"line", 4},   {"wave", 4},    {"glow", 3}};
    // The first kind in table order that the entry holds decides: one with both "rect" and "glow"
    // is a rectangle. Bad numbers for it end the search instead of trying the next kind.
    for (const auto& kind : kinds) {
        if (!entry.contains(kind.key))
            continue;
        const auto v = numbers(entry, kind.key, kind.count, scale);
        if (!v) {
            problem = std::string("\"") + kind.key + "\" needs " +
                      (kind.count ? std::to_string(kind.count) + " numbers" : "three or more x, y pairs");
            return std::nullopt;
        }
        const std::string key = kind.key;
        if (key == "rect")
            return rect(*v, entry.value("radius", 0.0) * scale);
        // A thickness equal to the radius leaves no hole, so a circle is a filled ring; the
        // ellipse does the same with its larger radius.
        if (key == "circle")
            return ring((*v)[0], (*v)[1], (*v)[2], (*v)[2], (*v)[2]);
        if (key == "ellipse")
            return ring((*v)[0], (*v)[1], (*v)[2], (*v)[3], std::max((*v)[2], (*v)[3]));
        if (key == "ring")
            return ring((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
        if (key == "polygon") {
            std::vector<Point> points;
            for (size_t i = 0; i < v->size(); i += 2)
                points.push_back({(*v)[i], (*v)[i + 1]});
            return polygon(std::move(points));
        }
        // The width isn't among the values numbers scaled, so it is scaled here, like the
        // rectangle's radius.
        if (key == "line")
            return line({(*v)[0], (*v)[1]}, {(*v)[2], (*v)[3]}, entry.value("width", 2.0) * scale);
        // The division undoes the scaling in numbers: at 1.6 pixels per unit a phase of 0.25
        // arrives as 0.4 and becomes 0.25 again.
        if (key == "wave") {
            // The wavelength and phase are not lengths to scale twice: the phase is a share of a wave.
            return wave((*v)[0], (*v)[1], (*v)[2], (*v)[3] / scale);
        }
        // Reached by whatever kind is left, so a new table entry needs its own branch above or it
        // will be built as a glow.
        return glow((*v)[0], (*v)[1], (*v)[2]);
    }
    problem = "a shape needs one of rect, circle, ellipse, ring, polygon, line, wave, glow";
    return std::nullopt;
}
