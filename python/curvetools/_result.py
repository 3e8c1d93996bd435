class FitResult(dict): pass
