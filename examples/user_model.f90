! An example user model: doubles each integer parameter, adds the
! integers' sum to each real parameter, and appends ' (seen)' to each
! string parameter. Compiled with -fdefault-integer-8.
subroutine user_model()
  implicit none
  include 'usrutl.fi'
  integer :: n, i, value, total, length, limit
  double precision :: x
  character(len=64) :: text

  call usrutl_numints(n)
  total = 0
  do i = 1, n
    call usrutl_getint(i, value)
    total = total + value
    call usrutl_setint(i, 2 * value)
  end do

  call usrutl_numreals(n)
  do i = 1, n
    call usrutl_getreal(i, x)
    call usrutl_setreal(i, x + dble(total))
  end do

  call usrutl_numstr(n)
  do i = 1, n
    text = ' '
    limit = len(text)
    call usrutl_getcstr(i, text, limit, length)
    print '(a,i0,3a)', '  model: string ', i, ' reads "', text(1:length), '"'
    text = text(1:length) // ' (seen)'
    length = length + 7
    call usrutl_setcstr(i, text, length)
  end do
  print '(a,i0)', '  model: packing is ', usrutl_symsiz(0, -50)
end subroutine user_model
