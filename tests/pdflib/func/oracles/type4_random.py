# Made-up calculator programs run by Ghostscript's PostScript interpreter. Prints per program:
#   <input count> <inputs...> <top of the stack, or ERR> <program ...>
# Constants and inputs are quarters, so the operators whose result jumps (rounding, comparisons)
# only see values that single and double precision hold alike; exp is left out, since interpreters
# differ in what an overflow gives.
import random
import subprocess
import sys
import tempfile

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 400


def quarter(limit=8):
    return rng.randrange(-4 * limit, 4 * limit + 1) / 4


def program(inputs):
    # Each stack slot: (kind, exact) with kind "i", "r" or "b".
    stack = [("r", True)] * inputs
    ops = []

    def need(n, kinds=None, exact=False):
        if len(stack) < n:
            return False
        for kind, ex in stack[-n:]:
            if kinds and kind not in kinds:
                return False
            if exact and not ex:
                return False
        return True

    for _ in range(rng.randrange(1, 14)):
        choice = rng.random()
        if choice < 0.2 or len(stack) == 0:
            if rng.random() < 0.5:
                ops.append(str(rng.randrange(-9, 10)))
                stack.append(("i", True))
            else:
                ops.append(repr(quarter()))
                stack.append(("r", True))
            continue
        op = rng.choice(["add", "sub", "mul", "div", "abs", "neg", "sqrt", "sin", "cos", "atan", "ln",
                         "log", "floor", "ceiling", "round", "truncate", "cvi", "cvr", "idiv", "mod", "eq", "ne",
                         "lt", "ge", "not", "and", "xor", "bitshift", "dup", "exch", "pop", "copy", "index", "roll",
                         "if", "ifelse"])
        num = ("i", "r")
        if op in ("add", "sub", "mul") and need(2, num):
            b, a = stack.pop(), stack.pop()
            stack.append(("i" if a[0] == b[0] == "i" else "r", a[1] and b[1]))
        elif op in ("div", "atan") and need(2, num):
            stack.pop(), stack.pop()
            stack.append(("r", False))
        elif op in ("abs", "neg") and need(1, num):
            a = stack.pop()
            stack.append(a)
        elif op in ("sqrt", "sin", "cos", "ln", "log") and need(1, num):
            stack.pop()
            stack.append(("r", False))
        elif op in ("floor", "ceiling", "round", "truncate") and need(1, num, exact=True):
            pass
        elif op == "cvi" and need(1, num, exact=True):
            stack.pop()
            stack.append(("i", True))
        elif op == "cvr" and need(1, num):
            a = stack.pop()
            stack.append(("r", a[1]))
        elif op in ("idiv", "mod") and need(2, ("i",)):
            stack.pop(), stack.pop()
            stack.append(("i", True))
        elif op in ("eq", "ne", "lt", "ge") and need(2, num, exact=True):
            stack.pop(), stack.pop()
            stack.append(("b", True))
        elif op == "not" and need(1, ("b",)):
            pass
        elif op in ("and", "xor") and (need(2, ("b",)) or need(2, ("i",))):
            stack.pop()
        elif op == "bitshift" and need(1, ("i",)):
            ops.append(str(rng.randrange(-3, 4)))
            op = "bitshift"
        elif op == "dup" and need(1):
            stack.append(stack[-1])
        elif op == "exch" and need(2):
            stack[-1], stack[-2] = stack[-2], stack[-1]
        elif op == "pop" and need(1):
            stack.pop()
        elif op in ("copy", "index") and need(1):
            n = rng.randrange(0, len(stack))
            ops.append(str(n))
            if op == "copy":
                stack.extend(stack[len(stack) - n:] if n else [])
            else:
                stack.append(stack[-1 - n])
        elif op == "roll" and need(1):
            n = rng.randrange(0, len(stack) + 1)
            j = rng.randrange(-3, 4)
            ops += [str(n), str(j)]
            if n:
                top = stack[len(stack) - n:]
                del stack[len(stack) - n:]
                shift = j % n
                stack.extend(top[-shift:] + top[:-shift] if shift else top)
        elif op in ("if", "ifelse") and need(1, ("b",)):
            stack.pop()
            value = repr(quarter())
            if op == "if":
                ops.append("{ %s add }" % value if need(1, ("i", "r")) else "{ }")
            else:
                ops.append("{ %s } { %s }" % (value, repr(quarter())))
                stack.append(("r", True))
        else:
            continue
        ops.append(op)
    if not stack or stack[-1][0] == "b":
        ops.append("1")
    return "{ " + " ".join(ops) + " }"


cases = []
for _ in range(COUNT):
    inputs = [quarter(2) for _ in range(rng.randrange(1, 4))]
    cases.append((inputs, program(len(inputs))))

with tempfile.NamedTemporaryFile("w", suffix=".ps", delete=False) as ps:
    for inputs, prog in cases:
        ps.write("mark %s %s stopped { cleartomark (ERR) = } { = cleartomark } ifelse\n"
                 % (" ".join(repr(x) for x in inputs), prog))
    ps.write("quit\n")
    path = ps.name
out = subprocess.run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", path], capture_output=True, text=True).stdout
results = out.split()
for (inputs, prog), result in zip(cases, results):
    print(len(inputs), " ".join(repr(x) for x in inputs), result, prog)
