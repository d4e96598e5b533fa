// brush/rendered_ribbon.h: the ribbon a rendered brush paints a stroke as.
//
// A stroke arrives as pieces, one per stroke segment, each a straight run of
// the pen with a half-width, an opacity and a colour at both ends. The ribbon
// source turns them into textured quads and triangles: consecutive pieces
// share a mitred corner on the inside of a turn and a fan round the outside,
// and a texture coordinate t runs on along the whole stroke so that patterns
// and repeating gradations flow with it. A piece is drawn only once the next
// piece (or the end of the stroke) fixes the shape of its end.
//
// Texture space of a piece: a runs from 0 at its start to 1 at its end; v runs
// from 0 on the edge at +n (n = (u.y, -u.x), the left of the direction of
// travel with rows growing downward) through 0.5 on the centre line to 1 on
// the edge at -n. The two halves are drawn as separate quad pairs.
//
// User-interface thread only, like every brush engine.
#pragma once
#include <cstdint>
#include <memory>

#include "brush/segment_renderer.h"
#include "toolkit/int_rect.h"

struct DocumentRecord;
struct FloaterRecord;

struct RibbonPoint {
    float x = 0.0f, y = 0.0f;
    friend constexpr bool operator==(const RibbonPoint&, const RibbonPoint&) = default;
};

// Where the ribbon's quads and fan triangles go: the quad renderer while a
// stroke paints, a recorder in tests. Corner arrays are x, y pairs;
// destination corners are layer pixels, source corners texture (a, v).
class RibbonOutput {
  public:
    virtual void RenderQuadPair(const float destination[8], const float source[8], IntRect* touched) = 0;
    virtual void RenderTriangle(const float destination[6], const float source[6], IntRect* touched) = 0;
    // Draws whatever the output still holds back: the ribbon calls it before
    // it changes what the pixel procedures read (the pending piece, the levels).
    virtual void Flush() {}

  protected:
    ~RibbonOutput() = default;
};

// The piece waiting for its end to be fixed.
struct RibbonPiece {
    RibbonPoint start;
    float start_half_width = 0.0f;
    float start_opacity = 0.0f;
    uint32_t start_color = 0;
    float t0 = 0.0f;
    RibbonPoint start_bisector; // unit; the piece's own direction at the stroke's start
    RibbonPoint end;
    float end_half_width = 0.0f;
    float end_opacity = 0.0f;
    uint32_t end_color = 0;
    float t1 = 0.0f;
    RibbonPoint direction; // unit
    float length = 0.0f;
    float turn = 0.0f; // radians, the turn at its start
};

// Everything a colour pass and a depth pass must start from alike.
struct RibbonState {
    uint8_t no_previous = 1;
    RibbonPiece pending;
    // The start corners by side (0 the +n edge, 1 the -n edge): the edge
    // points and, where a fan was made at the start, its first rim point (the
    // previous piece's edge) and its point on the bisector.
    RibbonPoint start_edge[2];
    RibbonPoint fan_rim[2];
    RibbonPoint fan_bisector[2];
    uint8_t start_fan[2] = {0, 0};
    // Image-hose levels of the quad being drawn, by edge P0P1, P0P3, P1P2, P3P2.
    float levels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t level_flag = 1; // patterns sample the image-hose pyramid at the level
};

// The fan step count for a fan of `radius` through `angle`: one step per arc
// whose chord strays at most 0.1 pixel from the circle, rounded half up and
// kept within 1..100 whatever the inputs (a tiny, huge or non-finite radius).
int32_t ribbon_fan_steps(float angle, float radius);

class RenderedStrokeSource {
  public:
    // The quad renderer is reset and set up for the stroke; pixels go through
    // the rendered engine's pixel procedures with this source as their data.
    RenderedStrokeSource(FloaterRecord* target, DocumentRecord* document, void* selection);
    // Tests: the ribbon drawn through `output` instead of the quad renderer.
    explicit RenderedStrokeSource(RibbonOutput* output);
    RenderedStrokeSource(const RenderedStrokeSource&) = delete;
    RenderedStrokeSource& operator=(const RenderedStrokeSource&) = delete;

    // Adds the piece p0 -> p1 (layer pixels) and draws the previous one.
    // `area` receives the union of what was drawn (empty when nothing was).
    // A piece of length 0 (or a non-finite one) changes nothing.
    void AddPiece(RibbonPoint p0, RibbonPoint p1, float h0, float h1, float o0, float o1, uint32_t c0,
                  uint32_t c1, IntRect* area);
    // Draws the pending piece with a square end; nothing when there is none.
    void Finish(IntRect* area);

    void SaveState(RibbonState* out) const { *out = state; }
    void RestoreState(const RibbonState& saved) { state = saved; }

    float flatness_tolerance = 0.1f;
    QuadRenderer quad_renderer;
    RibbonState state;

  private:
    // The end of the pending piece as a junction or the stroke's end fixed it.
    struct PieceEnd {
        RibbonPoint edge[2];
        RibbonPoint bisector_point; // on the fanned side
        int fan_side = -1;          // -1: no fan at the end
        float turn = 0.0f;
    };
    class QuadOutput final : public RibbonOutput {
      public:
        explicit QuadOutput(QuadRenderer* renderer) : renderer_(renderer) {}
        void RenderQuadPair(const float destination[8], const float source[8], IntRect* touched) override;
        void RenderTriangle(const float destination[6], const float source[6], IntRect* touched) override;
        void Flush() override;

      private:
        QuadRenderer* renderer_; // the source's own
    };

    float TextureStep(float length, float h0, float h1) const;
    void DrawPiece(const PieceEnd& end, IntRect* area);
    void DrawHalf(int side, const PieceEnd& end, IntRect* area);
    void DrawFan(RibbonPoint pivot, const float pivot_texture[2], float radius, RibbonPoint rim_start,
                 const float rim_start_texture[2], RibbonPoint rim_end, const float rim_end_texture[2],
                 float angle, IntRect* area);
    void SetQuadLevels(const float destination[8], const float texture[8]);

    QuadOutput quad_output_{&quad_renderer};
    RibbonOutput* output_; // quad_output_, or the test's recorder
};

// The source of a stroke on `target` of `document` under `selection`, its
// quad renderer set up; null when it cannot be allocated.
std::unique_ptr<RenderedStrokeSource> new_rendered_stroke_source(FloaterRecord* target,
                                                                 DocumentRecord* document, void* selection);
