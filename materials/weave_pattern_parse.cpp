// materials/weave_pattern_parse.cpp: the operator-precedence parser of the
// weave pattern language.
#include "materials/weave_pattern.h"

#include "materials/weave_pattern_internal.h"

namespace {

// By operator code (index 0 unused).
constexpr int kPatPrecedences[kPatOpCount + 1] = {0, 8, 8, 8, 4, 16, 16, 16, 12, 12, 8, 8, 8, 8, 8, 8};

// Builds an expression tree from the scanner's token list by operator precedence, or reports an
// error and returns null when the text is malformed. Each open parenthesis gets a level with its
// own operand and operator stacks; a reduction pops an operator with its operands and pushes the
// joined node back as an operand. A closed level hands its one operand to the level around it, and
// the last operand of level 0 is the root. The stacks reuse the tokens' `next` links, so a parse
// uses up the list and another parse needs a new scan.
void pat_push(PatLangNode** stack, PatLangNode* node)
{
    node->next = *stack;
    *stack = node;
}

PatLangNode* pat_pop(PatLangNode** stack)
{
    PatLangNode* node = *stack;
    if (node)
        *stack = node->next;
    // The node keeps its old `next` until it is pushed again, so the children in a finished tree
    // must not be walked as a list.
    return node;
}

// Reduces the top operator of the level into a node on its operand stack.
bool pat_reduce(PatLevel& level)
{
    PatLangNode* op = pat_pop(&level.operators);
    PatLangNode* operand = pat_pop(&level.operands);
    if (!operand) {
        pat_report(kPatErrNoOperand);
        return false;
    }
    if (pat_is_postfix(op->op)) {
        op->left = operand;
    } else {
        // The right operand was pushed last and so comes off first; with the pops swapped, a range
        // would run the wrong way.
        op->right = operand;
        op->left = pat_pop(&level.operands);
        if (!op->left) {
            pat_report(kPatErrNoLeftOperand);
            return false;
        }
    }
    pat_push(&level.operands, op);
    return true;
}

bool pat_reduce_all(PatLevel& level)
{
    while (level.operators)
        if (!pat_reduce(level))
            return false;
    return true;
}

// The one operand a finished level must hold (errors `none` and `many`).
PatLangNode* pat_single_operand(PatLevel& level, int16_t none, int16_t many)
{
    if (!level.operands) {
        pat_report(none);
        return nullptr;
    }
    if (level.operands->next) {
        pat_report(many);
        return nullptr;
    }
    return level.operands;
}

} // namespace

int pat_precedence(int16_t op)
{
    return op >= 1 && op <= kPatOpCount ? kPatPrecedences[op] : 0;
}

bool pat_is_postfix(int16_t op)
{
    return op == kPatOpPalindrome || op == kPatOpReverse;
}

PatLangNode* bparse()
{
    PatLang& lang = pat_lang();
    PatLevel* levels = lang.levels.get();
    int depth = 1;
    levels[0] = PatLevel{};
    // Once an unmatched ")" has dropped the outermost level, the text is lost
    // whatever follows.
    bool orphaned = false;
    for (PatLangNode* token = lang.first_token; token;) {
        // Read before the token is pushed, because a push overwrites its `next`.
        PatLangNode* next = token->next;
        if (token->kind == kPatOpenParen) {
            if (depth == kPatLevelPool) {
                pat_report(kPatErrPool);
                return nullptr;
            }
            levels[depth++] = PatLevel{};
            token = next;
            continue;
        }
        if (depth == 0) {
            pat_report(kPatErrAfterUnmatched);
            return nullptr;
        }
        PatLevel& level = levels[depth - 1];
        switch (token->kind) {
        case kPatWord:
            pat_push(&level.operands, token);
            break;
        case kPatOperator: {
            const int precedence = pat_precedence(token->op);
            // Equal precedence reduces too, so operators group from the left: a,b,c becomes
            // (a,b),c. An operator of precedence 4 waits under one of 8, since 4 + 1 is below 8.
            while (level.operators && (pat_is_postfix(level.operators->op) ||
                                       pat_precedence(level.operators->op) + 1 >= precedence))
                if (!pat_reduce(level))
                    return nullptr;
            if (!level.operands) {
                pat_report(kPatErrNothingBefore);
                return nullptr;
            }
            pat_push(&level.operators, token);
            break;
        }
        case kPatCloseParen: {
            if (!pat_reduce_all(level))
                return nullptr;
            PatLangNode* operand = pat_single_operand(level, kPatErrEmptyParens, kPatErrManyInParens);
            if (!operand)
                return nullptr;
            --depth;
            if (depth == 0)
                orphaned = true;
            else
                pat_push(&levels[depth - 1].operands, operand);
            break;
        }
        }
        token = next;
    }
    // In "a)(b" the "(" opens level 0 again and depth is back at 1, so the flag alone still tells
    // that the first level was lost.
    if (depth == 0 || orphaned) {
        pat_report(kPatErrUnmatchedClose);
        return nullptr;
    }
    if (depth > 1) {
        pat_report(kPatErrUnclosedOpen);
        return nullptr;
    }
    if (!pat_reduce_all(levels[0]))
        return nullptr;
    return pat_single_operand(levels[0], kPatErrEmpty, kPatErrManyResults);
}
